// quoted_form_fuzz.cpp -- the readers of the game's text files: the quoted
// (list) form item by item in any order of types, the plain line, money
// and day numbers.
#include <cstdlib>

#include "fuzz_support.h"
#include "gamedata/data_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  int ops[16];
  for (int& op : ops) op = in.Pick(7);
  const std::string bytes = in.Rest();

  gamedata::ListReader reader(bytes, "fuzz.dat");
  for (int op : ops) {
    try {
      switch (op) {
        case 0: reader.Text(1); break;
        case 1: reader.Money(1); break;
        case 2: reader.Single(1); break;
        case 3: {
          int v = reader.Int16(1);
          if (v < -32768 || v > 32767) abort();
          break;
        }
        case 4: reader.Line(1); break;
        case 5: reader.AtEnd(); break;
        default: break;
      }
    } catch (const platform::FileError& e) {
      if (e.code != 62 && e.code != 13 && e.code != 6) abort();
    }
  }

  gamedata::Currency money = 0;
  if (gamedata::ParseCurrency(bytes, &money)) {
    // What is written reads back as the same amount.
    gamedata::Currency again = 0;
    if (!gamedata::ParseCurrency(gamedata::CurrencyText(money), &again) || again != money)
      abort();
    gamedata::MoneyText(money);
    gamedata::MoneyPicture(money);
  }
  gamedata::LeadingCurrency(bytes, &money);
  const double day = gamedata::DayNumber(bytes.substr(0, 10));
  if (day >= 0 && day < 3e6) gamedata::DateTextOf(day);
  return 0;
}
