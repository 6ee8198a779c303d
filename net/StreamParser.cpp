/*
 * Binds the SERIALIZE syntax to streams. WriteList sends its text either to the output stream or
 * to the innermost held buffer. WriteMembers opens a held buffer while gather runs, so that lists
 * written by nested objects during gathering follow the member list. ReadList reads a decimal
 * length prefix, the name-value separator and then that many bytes.
 */
#include "net/StreamParser.h"

#include <algorithm>
#include <string>

#include "foundation/Exception.h"
#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"

namespace kw {
namespace {

// The parser factory offers "Stream" beside the parsers of its own folder.
const bool registered = (ParserFactory::Instance().Register(StreamParser()), true);

// Reads at most count bytes, in pieces, stopping early when the stream runs
// dry.
void ReadInto(InputStream& input, uint64_t count, std::string& text) {
  // The count is 64-bit, so a large stated length is still read in steps of at most 64 KiB.
  constexpr uint64_t kPiece = 1 << 16;
  while (count > 0) {
    const Buffer piece = input.Read(static_cast<unsigned>(std::min(count, kPiece)));
    // On a dry stream the text stays short and is later parsed as cut-off text.
    if (!piece.NotEmpty()) return;
    text.append(reinterpret_cast<const char*>(piece.Data()), piece.Length());
    count -= piece.Length();
  }
}

}  // namespace

void StreamParser::SetStreams(InputStream* input, OutputStream* output) {
  // The shared pointers take ownership, so the streams are deleted when the last parser copy
  // holding them goes.
  SetStreams(std::shared_ptr<InputStream>(input), std::shared_ptr<OutputStream>(output));
}

void StreamParser::SetStreams(std::shared_ptr<InputStream> input,
                              std::shared_ptr<OutputStream> output) {
  input_ = std::move(input);
  output_ = std::move(output);
}

String StreamParser::WriteList(const AttributeList& attributes) const {
  if (output_ == nullptr) {
    throw NotInitializedException(String("Output stream not initialized in StreamParser."));
  }
  const String text = SerializeParser::WriteList(attributes);
  if (held_->empty()) {
    output_->Write(text.GetBuffer());
  } else {
    held_->back().append(text.Data(), static_cast<size_t>(text.Length()));
  }
  return String();
}

String StreamParser::WriteMembers(const std::function<AttributeList()>& gather) const {
  // A fresh hold is opened before gather, so writes made by nested objects land in it.
  held_->emplace_back();
  AttributeList members;
  try {
    members = gather();
  } catch (...) {
    // A failed gather drops its hold, so later writes are not captured by it.
    held_->pop_back();
    throw;
  }
  // The nested text is taken out before the member list is written. If an owner's members are M
  // and its nested objects wrote A and then B, the order is M, A, B.
  std::string nested = std::move(held_->back());
  held_->pop_back();
  // With its own hold popped, this goes to the output stream or to the enclosing hold.
  WriteList(members);
  if (nested.empty()) return String();
  if (held_->empty()) {
    output_->Write(Buffer(nested.data(), static_cast<unsigned>(nested.size())));
  } else {
    held_->back() += nested;
  }
  return String();
}

AttributeList StreamParser::ReadList(const String&) const {
  if (input_ == nullptr) {
    throw NotInitializedException(String("Input stream not initialized in StreamParser."));
  }
  const std::string separator = PropertyText(NameValSeparator);
  std::string text;
  // The length prefix, a byte at a time; a byte that cannot belong to it
  // ends it, so a stray byte or a dry stream never makes this wait forever.
  for (;;) {
    const Buffer next = input_->Read(1);
    if (!next.NotEmpty()) break;
    text.push_back(static_cast<char>(next.Data()[0]));
    if (text.size() >= separator.size() &&
        text.compare(text.size() - separator.size(), separator.size(), separator) == 0) {
      const std::string digits = text.substr(0, text.size() - separator.size());
      // At most 10 digits, so stoull cannot overflow. A prefix of "12" followed by the separator
      // reads 12 more bytes.
      const bool isNumber = !digits.empty() && digits.size() <= 10 &&
                            digits.find_first_not_of("0123456789") == std::string::npos;
      if (isNumber) ReadInto(*input_, std::stoull(digits), text);
      break;
    }
    // A byte that is neither a digit nor part of the separator ends the prefix, and the text is
    // parsed as it stands.
    if (text.back() < '0' || text.back() > '9') {
      if (separator.find(text.back()) == std::string::npos) break;
    }
  }
  // The whole text, including the prefix, goes to the SERIALIZE parser.
  return SerializeParser::ReadList(String(text.data(), static_cast<unsigned>(text.size())));
}

}  // namespace kw
