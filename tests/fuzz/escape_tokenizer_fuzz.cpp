// escape_tokenizer_fuzz.cpp -- the escape tokenizer fed any bytes in each
// dialect: a byte stepped again after a cut is always taken, every byte
// comes out in exactly one token (counting the bytes of a sequence too
// long to keep), what is kept stays bounded, and to a keyboard the tokens
// put back together are the bytes as they came.
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "terminal/escape_tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const auto dialect = static_cast<terminal::Dialect>(in.Pick(3));
  const std::string bytes = in.Rest();
  terminal::EscapeTokenizer tok(dialect);
  size_t counted = 0;
  bool tooLong = false;
  std::string back;  // the bytes put back together
  auto sequence = [&] {
    counted += tok.Length();
    tooLong = tooLong || tok.Length() > terminal::EscapeTokenizer::kKept;
    back += tok.Sequence();
  };
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    terminal::Token t = tok.Step(b);
    if (t == terminal::Token::kCut) {
      sequence();
      t = tok.Step(b);
      if (t == terminal::Token::kCut) abort();
    }
    if (tok.Sequence().size() > terminal::EscapeTokenizer::kKept) abort();
    switch (t) {
      case terminal::Token::kHeld:
        if (!tok.InSequence()) abort();
        break;
      case terminal::Token::kText:
      case terminal::Token::kControl:
      case terminal::Token::kStringByte:
      case terminal::Token::kStringEnd:
        ++counted;
        back += c;
        break;
      case terminal::Token::kEscape:
      case terminal::Token::kCsi:
      case terminal::Token::kSs3:
      case terminal::Token::kStringStart:
        sequence();
        break;
      case terminal::Token::kCut:
        abort();
    }
    if (dialect == terminal::Dialect::kKeyboard && tok.InString()) abort();
  }
  if (tok.InSequence()) sequence();
  if (counted != bytes.size()) abort();
  if (dialect == terminal::Dialect::kKeyboard && !tooLong && back != bytes) abort();
  return 0;
}
