#!/usr/bin/python3
"""Fixture host roots: a directory tree that stands in for a host.

Every reader of host state opens its files under the host root, so a tree
with proc/, etc/, var/run/utmp and the watched folders, each in the kernel's
or the C library's own format, is a host as far as the agent can tell.

A host is described compactly (a dict, or JSON):

  {"time": 1767225600,                  # the moment the tree shows
   "boot_time": 1767139200,             # default: a day before the first time
   "hostname": "fixture",
   "memory": {"MemTotal": 8000000, "MemAvailable": 5000000,
              "SwapTotal": 1000000, "SwapFree": 1000000},      # kB
   "out_requests": 150000, "out_rate": 5,   # IP datagrams sent; per second
   "users": [{"name": "alice", "uid": 1000}],   # gid, home, shell, gecos
   "processes": [{"pid": 1, "exe": "/usr/lib/systemd/systemd", "uid": 0}],
                 # "exe": null for a kernel thread (no readable executable);
                 # name, ppid, gid optional
   "sockets": [{"local": "0.0.0.0:22", "state": "LISTEN", "pid": 345},
               {"local": "[::ffff:10.0.0.5]:22", "remote": "[::ffff:192.0.2.7]:51000",
                "state": "ESTABLISHED", "pid": 1300}],
                 # "[...]" addresses go to tcp6; "pid" null: no owner;
                 # state TIME_WAIT sockets have no inode, as live
   "logons": [{"user": "alice", "line": "pts/0", "host": "192.0.2.7"}],
   "dirs": [...],                       # folders made even when empty
                                        # (default: the agent's watched folders)
   "files": {"/usr/bin/ls": "content", "/etc/cron.d/job": {"link": "/x"}},
   "omit": ["/proc/net/tcp6", "/etc/passwd"]}   # files left out

A scenario is a host and its history, one entry per cycle:

  {"host": {...},
   "cycles": [{"time": T1},                      # the first cycle shows the host
              {"time": T2, "processes+": [...], "processes-": [pid, ...],
               "sockets+": [...], "sockets-": [{"local": .., "remote": ..}, ...],
               "users+": [...], "users-": [name, ...],
               "logons+": [...], "logons-": [line, ...],
               "files+": {path: content}, "files-": [path, ...],
               "memory": {...}, "out_requests": N}]}

Uses:
  host_fixture.py write DESCRIPTION DIR      writes a host root (JSON file or "-")
  host_fixture.py step SCENARIO DIR          applies the next cycle to DIR and
                                             prints "CYCLE UNIXTIME" (cycles
                                             count from 1); prints nothing once
                                             the history is over
  host_fixture.py show SCENARIO              prints the scenario as JSON
  host_fixture.py synthetic [options]        prints a generated scenario
  host_fixture.py plan SCENARIO PLANFILE     writes every cycle's file
                                             operations for a fast stepper

SCENARIO is a JSON file or the name of a ready-made one ("small").
The step keeps its state in DIR/.host-fixture-state.json.
"""

import argparse
import copy
import ipaddress
import json
import os
import random
import shutil
import struct
import sys

STATE_FILE = ".host-fixture-state.json"

# The folders and autostart locations the agent watches by default (those in
# a user's home are left to the test).
DEFAULT_DIRS = [
    "/usr/local/bin", "/usr/local/sbin", "/usr/bin", "/usr/sbin", "/etc", "/dev/shm",
    "/var/tmp", "/etc/systemd/system", "/etc/systemd/system/multi-user.target.wants",
    "/etc/systemd/system/timers.target.wants", "/etc/systemd/user", "/etc/xdg/autostart",
    "/etc/cron.d", "/etc/cron.hourly", "/etc/cron.daily", "/etc/cron.weekly",
    "/etc/cron.monthly", "/var/spool/cron/crontabs", "/etc/init.d", "/etc/profile.d",
]

# include/net/tcp_states.h
TCP_STATES = {
    "ESTABLISHED": 1, "SYN_SENT": 2, "SYN_RECV": 3, "FIN_WAIT1": 4, "FIN_WAIT2": 5,
    "TIME_WAIT": 6, "CLOSE": 7, "CLOSE_WAIT": 8, "LAST_ACK": 9, "LISTEN": 10, "CLOSING": 11,
}

# struct utmpx of glibc on Linux (x86-64 and the other 64-bit ABIs with 32-bit
# ut_tv): type, pid, line, id, user, host, exit, session, tv, addr, unused.
UTMP_FORMAT = "<h2xi32s4s32s256s2hi2i4I20s"
UTMP_SIZE = 384
RUN_LVL, BOOT_TIME, LOGIN_PROCESS, USER_PROCESS, DEAD_PROCESS = 1, 2, 6, 7, 8

MEMINFO_FIELDS = [
    "MemTotal", "MemFree", "MemAvailable", "Buffers", "Cached", "SwapCached", "Active",
    "Inactive", "Active(anon)", "Inactive(anon)", "Active(file)", "Inactive(file)",
    "Unevictable", "Mlocked", "SwapTotal", "SwapFree", "Zswap", "Zswapped", "Dirty",
    "Writeback", "AnonPages", "Mapped", "Shmem", "KReclaimable", "Slab", "SReclaimable",
    "SUnreclaim", "KernelStack", "PageTables", "SecPageTables", "NFS_Unstable", "Bounce",
    "WritebackTmp", "CommitLimit", "Committed_AS", "VmallocTotal", "VmallocUsed",
    "VmallocChunk", "Percpu", "HardwareCorrupted", "AnonHugePages", "ShmemHugePages",
    "ShmemPmdMapped", "FileHugePages", "FilePmdMapped",
]

SNMP_IP = ("Forwarding DefaultTTL InReceives InHdrErrors InAddrErrors ForwDatagrams "
           "InUnknownProtos InDiscards InDelivers OutRequests OutDiscards OutNoRoutes "
           "ReasmTimeout ReasmReqds ReasmOKs ReasmFails FragOKs FragFails FragCreates")
SNMP_REST = [
    ("Icmp", "InMsgs InErrors InCsumErrors InDestUnreachs InTimeExcds InParmProbs "
             "InSrcQuenchs InRedirects InEchos InEchoReps InTimestamps InTimestampReps "
             "InAddrMasks InAddrMaskReps OutMsgs OutErrors OutDestUnreachs OutTimeExcds "
             "OutParmProbs OutSrcQuenchs OutRedirects OutEchos OutEchoReps OutTimestamps "
             "OutTimestampReps OutAddrMasks OutAddrMaskReps"),
    ("IcmpMsg", "InType3 OutType3"),
    ("Tcp", "RtoAlgorithm RtoMin RtoMax MaxConn ActiveOpens PassiveOpens AttemptFails "
            "EstabResets CurrEstab InSegs OutSegs RetransSegs InErrs OutRsts InCsumErrors"),
    ("Udp", "InDatagrams NoPorts InErrors OutDatagrams RcvbufErrors SndbufErrors "
            "InCsumErrors IgnoredMulti MemErrors"),
    ("UdpLite", "InDatagrams NoPorts InErrors OutDatagrams RcvbufErrors SndbufErrors "
                "InCsumErrors IgnoredMulti MemErrors"),
]

TCP_HEADING = ("  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
               "retrnsmt   uid  timeout inode").ljust(149) + "\n"
TCP6_HEADING = ("  sl  local_address                         remote_address                "
                "        st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n")

FIRST_INODE = 20000
FIRST_SOCKET_FD = 3


# ---------------------------------------------------------------- rendering

def render_passwd(users):
    lines = []
    for user in users:
        lines.append("%s:x:%d:%d:%s:%s:%s\n" % (
            user["name"], user["uid"], user.get("gid", user["uid"]), user.get("gecos", ""),
            user.get("home", "/root" if user["uid"] == 0 else "/home/" + user["name"]),
            user.get("shell", "/bin/bash" if user["uid"] == 0 or 1000 <= user["uid"] < 60000
                     else "/usr/sbin/nologin")))
    return "".join(lines).encode()


def render_group(users):
    seen = set()
    lines = []
    for user in users:
        gid = user.get("gid", user["uid"])
        if gid in seen:
            continue
        seen.add(gid)
        lines.append("%s:x:%d:\n" % (user["name"], gid))
    return "".join(lines).encode()


def render_status(process, users):
    pid = process["pid"]
    uid = process["uid"]
    gid = process.get("gid", next((u.get("gid", u["uid"]) for u in users if u["uid"] == uid), uid))
    kernel = process.get("exe") is None
    return ("Name:\t%s\nUmask:\t0022\nState:\tS (sleeping)\nTgid:\t%d\nNgid:\t0\nPid:\t%d\n"
            "PPid:\t%d\nTracerPid:\t0\nUid:\t%d\t%d\t%d\t%d\nGid:\t%d\t%d\t%d\t%d\n"
            "FDSize:\t64\nGroups:\t\nNStgid:\t%d\nNSpid:\t%d\nNSpgid:\t%d\nNSsid:\t%d\n"
            "%sThreads:\t1\nSigQ:\t0/31146\nSigPnd:\t0000000000000000\n"
            "ShdPnd:\t0000000000000000\nSigBlk:\t0000000000000000\n"
            "SigIgn:\t0000000000001000\nSigCgt:\t0000000000000000\n"
            "CapInh:\t0000000000000000\nCapPrm:\t%s\nCapEff:\t%s\n"
            "CapBnd:\t000001ffffffffff\nCapAmb:\t0000000000000000\nNoNewPrivs:\t0\n"
            "Seccomp:\t0\nSeccomp_filters:\t0\nSpeculation_Store_Bypass:\tthread vulnerable\n"
            "Cpus_allowed:\tf\nCpus_allowed_list:\t0-3\nMems_allowed:\t1\n"
            "Mems_allowed_list:\t0\nvoluntary_ctxt_switches:\t12\n"
            "nonvoluntary_ctxt_switches:\t3\n") % (
        process_name(process), pid, pid, process.get("ppid", 0 if pid <= 2 else 1),
        uid, uid, uid, uid, gid, gid, gid, gid, pid, pid, pid, pid,
        "" if kernel else ("VmPeak:\t   16000 kB\nVmSize:\t   15000 kB\nVmLck:\t       0 kB\n"
                           "VmRSS:\t    4000 kB\n"),
        "000001ffffffffff" if uid == 0 else "0000000000000000",
        "000001ffffffffff" if uid == 0 else "0000000000000000")


def process_name(process):
    if "name" in process:
        return process["name"][:15]
    exe = process.get("exe") or "kworker/0:0"
    return os.path.basename(exe)[:15]


def render_meminfo(memory):
    total = memory.get("MemTotal", 8000000)
    available = memory.get("MemAvailable", total // 2)
    values = {
        "MemTotal": total, "MemFree": available // 2, "MemAvailable": available,
        "Buffers": total // 50, "Cached": available // 3, "SwapCached": 0,
        "Active": total // 4, "Inactive": total // 5, "Active(anon)": total // 8,
        "Inactive(anon)": total // 40, "Active(file)": total // 8, "Inactive(file)": total // 6,
        "Unevictable": 0, "Mlocked": 0, "SwapTotal": memory.get("SwapTotal", 1000000),
        "Dirty": 120, "Writeback": 0, "AnonPages": total // 7, "Mapped": total // 30,
        "Shmem": total // 100, "KReclaimable": total // 60, "Slab": total // 40,
        "SReclaimable": total // 60, "SUnreclaim": total // 120, "KernelStack": 9000,
        "PageTables": 12000, "VmallocTotal": 34359738367, "VmallocUsed": 40000,
        "Percpu": 3000, "CommitLimit": total // 2 + memory.get("SwapTotal", 1000000),
        "Committed_AS": total // 3,
    }
    values["SwapFree"] = memory.get("SwapFree", values["SwapTotal"])
    values.update(memory)
    lines = []
    for name in MEMINFO_FIELDS:
        lines.append("%s%8d kB\n" % ((name + ":").ljust(16), values.get(name, 0)))
    lines.append("HugePages_Total:       0\nHugePages_Free:        0\nHugePages_Rsvd:        0\n"
                 "HugePages_Surp:        0\n")
    lines.append("Hugepagesize:       2048 kB\nHugetlb:               0 kB\n")
    lines.append("DirectMap4k:      %8d kB\nDirectMap2M:     %8d kB\n" % (200000, total))
    return "".join(lines).encode()


def render_snmp(out_requests):
    ip_values = [1, 64, out_requests * 2 + 1000, 0, 0, 0, 0, 0, out_requests * 2 + 900,
                 out_requests, 0, 2, 0, 0, 0, 0, 0, 0, 0]
    lines = ["Ip: " + SNMP_IP + "\n", "Ip: " + " ".join(str(v) for v in ip_values) + "\n"]
    for name, columns in SNMP_REST:
        count = len(columns.split())
        values = ["1", "200", "120000", "-1"] + ["0"] * (count - 4) if name == "Tcp" else ["0"] * count
        lines.append("%s: %s\n%s: %s\n" % (name, columns, name, " ".join(values)))
    return "".join(lines).encode()


def render_uptime(seconds):
    seconds = max(seconds, 0)
    return ("%d.%02d %d.%02d\n" % (seconds, 0, seconds * 3, 47)).encode()


def split_endpoint(text):
    """"1.2.3.4:80" or "[::1]:80" -> (address text, port, is IPv6 table)."""
    if text.startswith("["):
        close = text.index("]")
        return text[1:close], int(text[close + 2:]), True
    address, port = text.rsplit(":", 1)
    return address, int(port), False


def hex_v4(address):
    packed = bytes(int(part) for part in address.split("."))
    return "%08X" % struct.unpack("=I", packed)[0]


def hex_v6(address):

    packed = ipaddress.IPv6Address(address).packed
    return "".join("%08X" % word for word in struct.unpack("=4I", packed))


def default_remote(socket):
    return "[::]:0" if socket["local"].startswith("[") else "0.0.0.0:0"


def socket_key(socket):
    return socket["local"] + " " + socket.get("remote", default_remote(socket))


def render_tcp(sockets, ipv6):
    rows = [s for s in sockets if s["local"].startswith("[") == ipv6]
    lines = [TCP6_HEADING if ipv6 else TCP_HEADING]
    for number, socket in enumerate(rows):
        local_address, local_port, _ = split_endpoint(socket["local"])
        remote_address, remote_port, _ = split_endpoint(socket.get("remote", default_remote(socket)))
        to_hex = hex_v6 if ipv6 else hex_v4
        state = TCP_STATES[socket.get("state", "LISTEN")]
        waiting = state == TCP_STATES["TIME_WAIT"]
        inode = 0 if waiting else socket["inode"]
        lines.append(
            "%4d: %s:%04X %s:%04X %02X %08X:%08X %02X:%08X %08X %5d %8d %d %d %016x %d %d %d %d %d\n"
            % (number, to_hex(local_address), local_port, to_hex(remote_address), remote_port,
               state, 0, 0, 3 if waiting else 0, 2000 if waiting else 0, 0,
               0 if waiting else socket.get("uid", 0), 0, inode, 0 if waiting else 1,
               0 if waiting else 0xffff8c4a01234000 + inode * 0x40,
               0 if waiting else 20, 0 if waiting else 4, 0 if waiting else 30,
               0 if waiting else 10, 0 if waiting else -1))
    return "".join(lines).encode()


def utmp_record(kind, pid, line, ident, user, host, seconds, address=0):
    fields = (kind, pid, line.encode()[:32], ident.encode()[:4], user.encode()[:32],
              host.encode()[:256], 0, 0, 0, seconds, 0, address, 0, 0, 0, b"")
    return struct.pack(UTMP_FORMAT, *fields)


def ipv4_number(host):
    parts = host.split(".")
    if len(parts) != 4 or not all(p.isdigit() for p in parts):
        return 0
    return struct.unpack("=I", bytes(int(p) for p in parts))[0]


def render_utmp(host):
    boot = host["boot_time"]
    records = [
        utmp_record(BOOT_TIME, 0, "~", "~~", "reboot", "6.1.0-18-amd64", boot),
        utmp_record(RUN_LVL, 53, "~", "~~", "runlevel", "6.1.0-18-amd64", boot + 5),
        utmp_record(LOGIN_PROCESS, 600, "tty1", "tty1", "LOGIN", "", boot + 9),
    ]
    for logon in host["logons"]:
        line = logon["line"]
        kind = DEAD_PROCESS if logon.get("ended") else USER_PROCESS
        records.append(utmp_record(kind, logon.get("pid", 0), line, line[-4:],
                                   "" if logon.get("ended") else logon["user"],
                                   logon.get("host", ""), logon.get("time", boot + 60),
                                   ipv4_number(logon.get("host", ""))))
    data = b"".join(records)
    assert all(len(r) == UTMP_SIZE for r in records)
    return data


# ------------------------------------------------------------- operations

class DiskTree:
    """Applies file operations to a directory."""

    def __init__(self, root):
        self.root = root

    def _path(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def write(self, path, data):
        full = self._path(path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if os.path.islink(full):
            os.unlink(full)
        with open(full, "wb") as out:
            out.write(data)

    def link(self, path, target):
        full = self._path(path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if os.path.lexists(full):
            self._remove(full)
        os.symlink(target, full)

    def mkdir(self, path):
        os.makedirs(self._path(path), exist_ok=True)

    def remove(self, path):
        full = self._path(path)
        if os.path.lexists(full):
            self._remove(full)

    @staticmethod
    def _remove(full):
        if os.path.isdir(full) and not os.path.islink(full):
            shutil.rmtree(full)
        else:
            os.unlink(full)


class PlanTree:
    """Records file operations for a stepper that only replays them."""

    def __init__(self):
        self.parts = []

    def _op(self, letter, path, data=None):
        path = path.lstrip("/").encode()
        if data is None:
            self.parts.append(b"%s %d\n%s" % (letter, len(path), path))
        else:
            self.parts.append(b"%s %d %d\n%s%s" % (letter, len(path), len(data), path, data))

    def write(self, path, data):
        self._op(b"W", path, data)

    def link(self, path, target):
        self._op(b"L", path, target.encode())

    def mkdir(self, path):
        self._op(b"D", path)

    def remove(self, path):
        self._op(b"R", path)

    def take(self):
        data = b"".join(self.parts)
        self.parts = []
        return data


# ------------------------------------------------------------------- a host

class Host:
    """A host's description plus what the tree needs to stay consistent
    between cycles (socket inodes, descriptor numbers)."""

    def __init__(self, description, state=None):
        self.host = copy.deepcopy(description)
        for key, default in (("users", []), ("processes", []), ("sockets", []), ("logons", []),
                             ("files", {}), ("memory", {}), ("omit", [])):
            self.host.setdefault(key, default)
        self.host.setdefault("dirs", list(DEFAULT_DIRS))
        self.host.setdefault("out_requests", 150000)
        self.host.setdefault("out_rate", 5)
        self.host.setdefault("hostname", "fixture")
        if "time" in self.host:
            self.host.setdefault("boot_time", self.host["time"] - 86400)
        self.next_inode = (state or {}).get("next_inode", FIRST_INODE)
        for socket in self.host["sockets"]:
            self._place_socket(socket)

    def state(self):
        return {"host": self.host, "next_inode": self.next_inode}

    @classmethod
    def from_state(cls, state):
        host = cls.__new__(cls)
        host.host = state["host"]
        host.next_inode = state["next_inode"]
        return host

    def _place_socket(self, socket):
        if socket.get("state") == "TIME_WAIT":
            socket.pop("pid", None)
            return
        if "inode" not in socket:
            socket["inode"] = self.next_inode
            self.next_inode += 1
        else:
            self.next_inode = max(self.next_inode, socket["inode"] + 1)
        pid = socket.get("pid")
        if pid is None:
            return
        owner = self.process(pid)
        if owner is None:
            raise ValueError("socket %s: no process %d" % (socket_key(socket), pid))
        socket.setdefault("uid", owner["uid"])
        if "fd" not in socket:
            used = {s.get("fd") for s in self.host["sockets"] if s.get("pid") == pid}
            fd = FIRST_SOCKET_FD
            while fd in used:
                fd += 1
            socket["fd"] = fd

    def process(self, pid):
        return next((p for p in self.host["processes"] if p["pid"] == pid), None)

    def omitted(self, path):
        return path in self.host["omit"]

    # -------------------------------------------------------------- writing

    def write_all(self, tree):
        for folder in self.host["dirs"]:
            tree.mkdir(folder)
        tree.mkdir("/proc/net")
        tree.mkdir("/var/run")
        for process in self.host["processes"]:
            self.write_process(tree, process)
        for path, content in sorted(self.host["files"].items()):
            self.write_file(tree, path, content)
        self.write_accounts(tree)
        self.write_logons(tree)
        self.write_sockets(tree)
        self.write_memory(tree)
        self.write_clocked(tree)
        self.write_put(tree, "/etc/hostname", (self.host["hostname"] + "\n").encode())
        self.write_put(tree, "/proc/sys/kernel/hostname", (self.host["hostname"] + "\n").encode())

    def write_put(self, tree, path, data):
        if not self.omitted(path):
            tree.write(path, data)

    def write_file(self, tree, path, content):
        if isinstance(content, dict):
            tree.link(path, content["link"])
        else:
            tree.write(path, content.encode() if isinstance(content, str) else content)

    def write_process(self, tree, process):
        base = "/proc/%d" % process["pid"]
        if self.omitted(base):
            return
        tree.mkdir(base + "/fd")
        self.write_put(tree, base + "/status", render_status(process, self.host["users"]).encode())
        self.write_put(tree, base + "/comm", (process_name(process) + "\n").encode())
        exe = process.get("exe")
        if exe is None:
            self.write_put(tree, base + "/cmdline", b"")
            return
        if not self.omitted(base + "/exe"):
            tree.link(base + "/exe", exe)
        self.write_put(tree, base + "/cmdline", exe.encode() + b"\0")
        for fd in range(3):
            tree.link("%s/fd/%d" % (base, fd), "/dev/null")
        for socket in self.host["sockets"]:
            if socket.get("pid") == process["pid"]:
                self.write_socket_link(tree, socket)

    def write_socket_link(self, tree, socket):
        tree.link("/proc/%d/fd/%d" % (socket["pid"], socket["fd"]), "socket:[%d]" % socket["inode"])

    def write_accounts(self, tree):
        self.write_put(tree, "/etc/passwd", render_passwd(self.host["users"]))
        self.write_put(tree, "/etc/group", render_group(self.host["users"]))

    def write_logons(self, tree):
        self.write_put(tree, "/var/run/utmp", render_utmp(self.host))

    def write_sockets(self, tree):
        self.write_put(tree, "/proc/net/tcp", render_tcp(self.host["sockets"], False))
        self.write_put(tree, "/proc/net/tcp6", render_tcp(self.host["sockets"], True))

    def write_memory(self, tree):
        self.write_put(tree, "/proc/meminfo", render_meminfo(self.host["memory"]))

    def write_clocked(self, tree):
        self.write_put(tree, "/proc/net/snmp", render_snmp(self.host["out_requests"]))
        self.write_put(tree, "/proc/uptime", render_uptime(self.host["time"] - self.host["boot_time"]))

    # ------------------------------------------------------------- changing

    def apply(self, change, tree):
        """Applies one cycle's changes to the description and the tree."""
        host = self.host
        elapsed = change["time"] - host["time"]
        if elapsed < 0:
            raise ValueError("cycle time %d is before %d" % (change["time"], host["time"]))
        host["time"] = change["time"]
        host["out_requests"] = change.get("out_requests",
                                          host["out_requests"] + host["out_rate"] * elapsed)
        sockets_changed = False
        for pid in change.get("processes-", []):
            host["processes"] = [p for p in host["processes"] if p["pid"] != pid]
            before = len(host["sockets"])
            host["sockets"] = [s for s in host["sockets"] if s.get("pid") != pid]
            sockets_changed |= len(host["sockets"]) != before
            tree.remove("/proc/%d" % pid)
        for process in change.get("processes+", []):
            if self.process(process["pid"]) is not None:
                raise ValueError("process %d is there already" % process["pid"])
            host["processes"].append(copy.deepcopy(process))
            self.write_process(tree, process)
        for gone in change.get("sockets-", []):
            key = socket_key(gone)
            for socket in [s for s in host["sockets"] if socket_key(s) == key]:
                if socket.get("pid") is not None:
                    tree.remove("/proc/%d/fd/%d" % (socket["pid"], socket["fd"]))
                host["sockets"].remove(socket)
                sockets_changed = True
        for socket in change.get("sockets+", []):
            socket = copy.deepcopy(socket)
            self._place_socket(socket)
            host["sockets"].append(socket)
            if socket.get("pid") is not None:
                self.write_socket_link(tree, socket)
            sockets_changed = True
        if sockets_changed:
            self.write_sockets(tree)
        if "users-" in change or "users+" in change:
            gone = set(change.get("users-", []))
            host["users"] = [u for u in host["users"] if u["name"] not in gone]
            host["users"].extend(copy.deepcopy(change.get("users+", [])))
            self.write_accounts(tree)
        if "logons-" in change or "logons+" in change:
            for line in change.get("logons-", []):
                for logon in host["logons"]:
                    if logon["line"] == line and not logon.get("ended"):
                        logon["ended"] = True
            for logon in change.get("logons+", []):
                logon = copy.deepcopy(logon)
                logon.setdefault("time", change["time"])
                # A new session on a line reuses its record, as login does.
                host["logons"] = [l for l in host["logons"] if l["line"] != logon["line"]]
                host["logons"].append(logon)
            self.write_logons(tree)
        for path in change.get("files-", []):
            host["files"].pop(path, None)
            tree.remove(path)
        for path, content in sorted(change.get("files+", {}).items()):
            host["files"][path] = content
            self.write_file(tree, path, content)
        if "memory" in change:
            host["memory"].update(change["memory"])
            self.write_memory(tree)
        self.write_clocked(tree)


# ---------------------------------------------------------------- scenarios

T0 = 1767225600  # 2026-01-01 00:00:00 UTC


def small_scenario():
    """A quiet host, then: a process appears, it opens a listener, a user
    is added and logs on, a file lands in a watched folder."""
    users = [{"name": "root", "uid": 0, "home": "/root"},
             {"name": "daemon", "uid": 1, "home": "/usr/sbin"},
             {"name": "bin", "uid": 2, "home": "/bin"},
             {"name": "sys", "uid": 3, "home": "/dev"},
             {"name": "www-data", "uid": 33, "home": "/var/www"},
             {"name": "sshd", "uid": 104, "gid": 65534, "home": "/run/sshd"},
             {"name": "nobody", "uid": 65534, "home": "/nonexistent"},
             {"name": "alice", "uid": 1000, "gecos": "Alice,,,"}]
    processes = [{"pid": 1, "exe": "/usr/lib/systemd/systemd", "uid": 0},
                 {"pid": 2, "exe": None, "uid": 0, "name": "kthreadd"},
                 {"pid": 3, "exe": None, "uid": 0, "name": "rcu_gp", "ppid": 2},
                 {"pid": 345, "exe": "/usr/sbin/sshd", "uid": 0},
                 {"pid": 512, "exe": "/usr/sbin/cron", "uid": 0},
                 {"pid": 640, "exe": "/usr/sbin/nginx", "uid": 33},
                 {"pid": 1300, "exe": "/usr/sbin/sshd", "uid": 1000, "ppid": 345},
                 {"pid": 1301, "exe": "/usr/bin/bash", "uid": 1000, "ppid": 1300}]
    sockets = [{"local": "0.0.0.0:22", "state": "LISTEN", "pid": 345},
               {"local": "[::]:22", "state": "LISTEN", "pid": 345},
               {"local": "0.0.0.0:80", "state": "LISTEN", "pid": 640},
               {"local": "10.0.0.5:22", "remote": "192.0.2.7:51000", "state": "ESTABLISHED",
                "pid": 1300},
               {"local": "[2001:db8::5]:80", "remote": "[2001:db8::99]:40112",
                "state": "ESTABLISHED", "pid": 640},
               {"local": "10.0.0.5:80", "remote": "198.51.100.3:55310", "state": "TIME_WAIT"}]
    files = {"/usr/bin/bash": "bash", "/usr/bin/ls": "ls", "/usr/bin/ssh": "ssh",
             "/usr/sbin/sshd": "sshd", "/usr/sbin/cron": "cron", "/usr/sbin/nginx": "nginx",
             "/etc/cron.d/e2scrub_all": "30 3 * * 0 root test -e /run/systemd/system\n",
             "/etc/systemd/system/multi-user.target.wants/ssh.service":
                 {"link": "/lib/systemd/system/ssh.service"},
             "/etc/profile.d/bash_completion.sh": "# completion\n"}
    host = {"time": T0, "boot_time": T0 - 86400, "hostname": "fixture",
            "memory": {"MemTotal": 8000000, "MemAvailable": 5000000,
                       "SwapTotal": 1000000, "SwapFree": 1000000},
            "users": users, "processes": processes, "sockets": sockets, "files": files,
            "logons": [{"user": "alice", "line": "pts/0", "pid": 1301, "host": "192.0.2.7",
                        "time": T0 - 600}]}
    cycles = [
        {"time": T0},
        {"time": T0 + 60,
         "processes+": [{"pid": 1400, "exe": "/var/tmp/.x/miner", "uid": 1000, "ppid": 1301}]},
        {"time": T0 + 120,
         "sockets+": [{"local": "0.0.0.0:4444", "state": "LISTEN", "pid": 1400}]},
        {"time": T0 + 180,
         "users+": [{"name": "mallory", "uid": 1001}],
         "logons+": [{"user": "mallory", "line": "pts/1", "pid": 1500, "host": "203.0.113.9"}]},
        {"time": T0 + 240, "files+": {"/usr/local/bin/backdoor": "#!/bin/sh\n"}},
    ]
    return {"host": host, "cycles": cycles}


def synthetic_scenario(processes=300, sockets=50, users=40, files=5000, cycles=100, seed=1,
                       interval=60):
    """A busy host whose every cycle changes a few items: processes come and
    go, connections open and close, files land and vanish, now and then a
    user logs on or off, memory use drifts."""
    rng = random.Random(seed)
    user_list = [{"name": "root", "uid": 0}]
    user_list += [{"name": "svc%02d" % i, "uid": 100 + i} for i in range(users // 2)]
    user_list += [{"name": "user%02d" % i, "uid": 1000 + i} for i in range(users - len(user_list))]
    owners = [u["uid"] for u in user_list]
    programs = ["/usr/bin/prog%03d" % i for i in range(120)]
    process_list = [{"pid": 1, "exe": "/usr/lib/systemd/systemd", "uid": 0}]
    process_list += [{"pid": 2 + i, "exe": None, "uid": 0, "name": "kworker/%d:%d" % (i // 4, i % 4)}
                     for i in range(processes // 10)]
    next_pid = 1000
    while len(process_list) < processes:
        process_list.append({"pid": next_pid, "exe": rng.choice(programs), "uid": rng.choice(owners)})
        next_pid += 1
    servers = [p for p in process_list if p["exe"] is not None]
    listeners = sockets // 2
    socket_list = []
    for i in range(listeners):
        local = ("[::]:%d" % (8000 + i)) if i % 5 == 4 else ("0.0.0.0:%d" % (8000 + i))
        socket_list.append({"local": local, "state": "LISTEN", "pid": servers[i]["pid"]})
    next_port = 40000

    def connection():
        nonlocal next_port
        next_port += 1
        server = rng.randrange(listeners)
        local = socket_list[server]["local"]
        remote_host = "192.0.2.%d" % rng.randrange(1, 20)
        if local.startswith("["):
            return {"local": "[::ffff:10.0.0.5]:%d" % (8000 + server),
                    "remote": "[::ffff:%s]:%d" % (remote_host, next_port), "state": "ESTABLISHED",
                    "pid": socket_list[server]["pid"]}
        return {"local": "10.0.0.5:%d" % (8000 + server), "remote": "%s:%d" % (remote_host, next_port),
                "state": "ESTABLISHED", "pid": socket_list[server]["pid"]}

    while len(socket_list) < sockets:
        socket_list.append(connection())
    folders = ["/usr/bin", "/usr/sbin", "/usr/local/bin", "/etc", "/var/tmp", "/dev/shm"]
    file_map = {}
    for i in range(files):
        file_map["%s/file%05d" % (folders[i % len(folders)], i)] = "f%d" % i
    host = {"time": T0, "boot_time": T0 - 86400, "users": user_list, "processes": process_list,
            "sockets": socket_list, "files": file_map,
            "memory": {"MemTotal": 16000000, "MemAvailable": 9000000, "SwapTotal": 2000000,
                       "SwapFree": 2000000},
            "logons": [{"user": "user%02d" % i, "line": "pts/%d" % i, "pid": 900 + i,
                        "host": "192.0.2.%d" % (50 + i)} for i in range(3)]}

    live_pids = [p["pid"] for p in process_list if p["exe"] is not None]
    busy = {s["pid"] for s in socket_list}
    connections = [s for s in socket_list if s["state"] == "ESTABLISHED"]
    extra_files = []
    next_file = files
    logged = {}
    history = [{"time": T0}]
    for number in range(1, cycles):
        change = {"time": T0 + number * interval}
        kind = number % 4
        if kind == 0:
            quiet = [pid for pid in live_pids if pid not in busy]
            gone = rng.choice(quiet)
            live_pids.remove(gone)
            born = {"pid": next_pid, "exe": rng.choice(programs), "uid": rng.choice(owners)}
            next_pid += 1
            live_pids.append(born["pid"])
            change["processes-"] = [gone]
            change["processes+"] = [born]
        elif kind == 1:
            closed = connections.pop(rng.randrange(len(connections)))
            opened = connection()
            connections.append(opened)
            change["sockets-"] = [{"local": closed["local"], "remote": closed["remote"]}]
            change["sockets+"] = [opened]
        elif kind == 2:
            if extra_files and rng.random() < 0.5:
                change["files-"] = [extra_files.pop(0)]
            else:
                path = "%s/new%06d" % (rng.choice(folders), next_file)
                next_file += 1
                extra_files.append(path)
                change["files+"] = {path: "n"}
        else:
            change["memory"] = {"MemAvailable": 9000000 + rng.randrange(-500000, 500000)}
            if number % 40 == 3:
                line = "pts/%d" % (10 + (number // 40) % 5)
                if line in logged:
                    change["logons-"] = [line]
                    del logged[line]
                else:
                    logged[line] = True
                    change["logons+"] = [{"user": rng.choice(user_list)["name"], "line": line,
                                          "pid": 5000 + number, "host": "192.0.2.99"}]
        history.append(change)
    return {"host": host, "cycles": history}


SCENARIOS = {"small": small_scenario}


def load_scenario(name):
    if name in SCENARIOS:
        return SCENARIOS[name]()
    return load_json(name)


def load_json(path):
    if path == "-":
        return json.load(sys.stdin)
    with open(path, encoding="utf-8") as source:
        return json.load(source)


# ----------------------------------------------------------------- commands

def write_host(description, directory):
    os.makedirs(directory, exist_ok=True)
    Host(description).write_all(DiskTree(directory))


def start_host(scenario):
    description = copy.deepcopy(scenario["host"])
    first = scenario["cycles"][0]
    description["time"] = first["time"]
    description.setdefault("boot_time", first["time"] - 86400)
    return Host(description)


def step(scenario, directory):
    """Applies the next cycle; returns "CYCLE UNIXTIME" or None at the end."""
    state_path = os.path.join(directory, STATE_FILE)
    cycles = scenario["cycles"]
    tree = DiskTree(directory)
    if os.path.exists(state_path):
        with open(state_path, encoding="utf-8") as source:
            state = json.load(source)
        number = state["next"]
        if number > len(cycles):
            return None
        host = Host.from_state(state["host"])
        host.apply(cycles[number - 1], tree)
    else:
        number = 1
        os.makedirs(directory, exist_ok=True)
        host = start_host(scenario)
        host.write_all(tree)
        host.apply({k: v for k, v in cycles[0].items()}, tree)
    with open(state_path + ".new", "w", encoding="utf-8") as out:
        json.dump({"next": number + 1, "host": host.state()}, out)
    os.replace(state_path + ".new", state_path)
    return "%d %d" % (number, cycles[number - 1]["time"])


def write_plan(scenario, plan_path):
    """Every cycle's operations: per cycle a heading "CYCLE TIME BYTES\\n"
    and BYTES of operations, each "W|L PATHLEN DATALEN\\n" + path + data
    (write a file, make a link) or "D|R PATHLEN\\n" + path (make a folder,
    remove a tree); paths relative to the root."""
    tree = PlanTree()
    host = start_host(scenario)
    host.write_all(tree)
    with open(plan_path, "wb") as out:
        for number, change in enumerate(scenario["cycles"], start=1):
            host.apply(change, tree)
            data = tree.take()
            out.write(b"%d %d %d\n" % (number, change["time"], len(data)))
            out.write(data)


def main(arguments):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    command = commands.add_parser("write")
    command.add_argument("description")
    command.add_argument("directory")
    command = commands.add_parser("step")
    command.add_argument("scenario")
    command.add_argument("directory")
    command = commands.add_parser("show")
    command.add_argument("scenario")
    command = commands.add_parser("plan")
    command.add_argument("scenario")
    command.add_argument("plan")
    command = commands.add_parser("synthetic")
    for name, default in (("processes", 300), ("sockets", 50), ("users", 40), ("files", 5000),
                          ("cycles", 100), ("seed", 1), ("interval", 60)):
        command.add_argument("--" + name, type=int, default=default)
    options = parser.parse_args(arguments)
    if options.command == "write":
        write_host(load_json(options.description), options.directory)
    elif options.command == "step":
        line = step(load_scenario(options.scenario), options.directory)
        if line is not None:
            print(line)
    elif options.command == "show":
        json.dump(load_scenario(options.scenario), sys.stdout, indent=1)
        print()
    elif options.command == "plan":
        write_plan(load_scenario(options.scenario), options.plan)
    else:
        json.dump(synthetic_scenario(options.processes, options.sockets, options.users,
                                     options.files, options.cycles, options.seed,
                                     options.interval), sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
