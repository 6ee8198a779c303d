"""An SMTP server for tests: aiosmtpd's SMTP protocol on 127.0.0.1.

Binds a free port and prints it as the first line of standard output.
Every HELO name, MAIL and RCPT address and message content goes to the
record file as one line "EVENT<TAB>value", the value with backslash,
CR, LF and TAB written as \\\\, \\r, \\n and \\t. A refused RCPT is recorded
as RCPT-REFUSED. Runs until SIGTERM.

  smtp_peer.py --record FILE [--refuse-rcpt]
"""

import argparse
import asyncio
import signal
import sys

from aiosmtpd.smtp import SMTP


def escaped(text):
    return (text.replace("\\", "\\\\").replace("\r", "\\r")
            .replace("\n", "\\n").replace("\t", "\\t"))


class RecordingHandler:
    def __init__(self, record, refuse_rcpt):
        self.record = record
        self.refuse_rcpt = refuse_rcpt

    def note(self, event, value):
        with open(self.record, "a", encoding="latin-1") as out:
            out.write(event + "\t" + escaped(value) + "\n")

    async def handle_HELO(self, server, session, envelope, hostname):
        self.note("HELO", hostname)
        session.host_name = hostname
        return "250 test peer"

    async def handle_MAIL(self, server, session, envelope, address, options):
        self.note("MAIL", address)
        envelope.mail_from = address
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        if self.refuse_rcpt:
            self.note("RCPT-REFUSED", address)
            return "550 5.1.1 no such user here"
        self.note("RCPT", address)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.note("DATA", envelope.original_content.decode("latin-1"))
        return "250 Message accepted"


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--refuse-rcpt", action="store_true")
    options = parser.parse_args()
    handler = RecordingHandler(options.record, options.refuse_rcpt)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(handler, decode_data=False, hostname="peer.test"), "127.0.0.1", 0)
    stop = asyncio.Event()
    loop.add_signal_handler(signal.SIGTERM, stop.set)
    print(server.sockets[0].getsockname()[1], flush=True)
    await stop.wait()
    server.close()
    await server.wait_closed()


if __name__ == "__main__":
    asyncio.run(main())
    sys.exit(0)
