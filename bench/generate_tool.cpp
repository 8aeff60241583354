// Writes the benchmark inputs into a folder (default bench/data):
//   reference.csv  about 500,000 NPA-NXX blocks over 55 state codes and 30 carriers
//   numbers.csv    10,000,000 rows "name,phone,email" in mixed number formats
//   numbers.txt    the same numbers, one per line
// About 3 % of the numbers are invalid, 10 % repeat an earlier one and 85 % of the valid
// ones fall in a listed block.
//
//   generate-tool [folder] [rows]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A small deterministic generator: the whole sequence follows from the starting value of state,
// with no other input. Adding or removing a single draw therefore shifts every value drawn after
// it.
struct Random {
  uint64_t state;
  uint64_t next() {
    // Only the addition is kept in state; the shifts and multiplications below scramble a copy,
    // and unsigned overflow simply wraps.
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. n must not be 0, since the remainder would divide by zero.
  uint64_t below(uint64_t n) { return next() % n; }
  // The top 53 bits fit a double exactly, and dividing by 2^53 gives a value from 0 up to but not
  // including 1, so chance(0) is never true and chance(1) always is.
  bool chance(double p) { return static_cast<double>(next() >> 11) / 9007199254740992.0 < p; }
};

const char* kStates[] = {"AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI", "ID", "IL",
                         "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE",
                         "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC", "SD",
                         "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "PR", "GU", "VI", "AS"};

const char* kCarriers[] = {"AT&T Mobility", "Verizon Wireless", "T-Mobile USA", "Sprint Spectrum",
                           "US Cellular", "Cellco Partnership", "Cingular Wireless", "Frontier Communications",
                           "CenturyLink", "Windstream", "Level 3 Communications", "Bandwidth.com CLEC",
                           "Onvoy Spectrum", "Peerless Network", "Teliax", "Comcast IP Phone",
                           "Charter Fiberlink", "Cox Communications", "Altice USA", "Consolidated Communications",
                           "TDS Telecom", "Cincinnati Bell", "Hawaiian Telcom", "GCI Communication",
                           "Alaska Communications", "Lumen Technologies", "Brightspeed", "Ziply Fiber",
                           "Mediacom", "Twilio International"};

const char* kCities[] = {
    "SPRINGFIELD", "FRANKLIN", "GREENVILLE", "BRISTOL", "CLINTON", "FAIRVIEW", "SALEM", "MADISON",
    "GEORGETOWN", "ARLINGTON", "ASHLAND", "BURLINGTON", "MANCHESTER", "OXFORD", "CLAYTON", "JACKSON",
    "MILTON", "AUBURN", "DAYTON", "LEXINGTON", "MILFORD", "RIVERSIDE", "WINCHESTER", "NEWPORT", "CENTERVILLE",
    "MOUNT VERNON", "KINGSTON", "DOVER", "HUDSON", "LEBANON", "PRINCETON", "CHESTER", "MARION", "HANOVER",
    "LOS ANGELES", "SAN DIEGO", "NEW YORK", "HOUSTON", "PHOENIX", "PHILADELPHIA", "SAN ANTONIO", "DALLAS",
    "AUSTIN", "JACKSONVILLE", "COLUMBUS", "CHARLOTTE", "INDIANAPOLIS", "SEATTLE", "DENVER", "WASHINGTON",
    "BOSTON", "EL PASO", "NASHVILLE", "DETROIT", "OKLAHOMA CITY", "PORTLAND", "LAS VEGAS", "MEMPHIS",
    "LOUISVILLE", "BALTIMORE", "MILWAUKEE", "ALBUQUERQUE", "TUCSON", "FRESNO", "SACRAMENTO", "KANSAS CITY",
    "ATLANTA", "OMAHA", "RALEIGH", "MIAMI", "OAKLAND", "MINNEAPOLIS", "TULSA", "WICHITA", "NEW ORLEANS",
    "TAMPA", "HONOLULU", "ANCHORAGE", "SAN JUAN", "HAGATNA", "CHARLOTTE AMALIE", "PAGO PAGO", "BOISE",
    "DES MOINES", "LITTLE ROCK", "HARTFORD", "WILMINGTON", "BIRMINGHAM", "JUNEAU", "FARGO", "SIOUX FALLS",
    "BURLINGTON", "CHEYENNE", "BILLINGS", "RENO", "PROVIDENCE", "CHARLESTON", "COLUMBIA", "RICHMOND",
    "NORFOLK", "SAVANNAH", "KNOXVILLE", "CHATTANOOGA", "LANSING", "GRAND RAPIDS", "ANN ARBOR", "TOLEDO",
    "AKRON", "CLEVELAND", "CINCINNATI", "PITTSBURGH", "ALLENTOWN", "SCRANTON", "BUFFALO", "ROCHESTER",
    "SYRACUSE", "ALBANY", "NEWARK", "JERSEY CITY", "PATERSON", "TRENTON", "STAMFORD", "NEW HAVEN",
    "WORCESTER", "LOWELL", "CAMBRIDGE", "PORTSMOUTH", "BANGOR", "MONTPELIER", "SANTA FE", "LAS CRUCES",
    "SALT LAKE CITY", "PROVO", "OGDEN", "SPOKANE", "TACOMA", "EUGENE", "BEND", "FLAGSTAFF", "YUMA"};

const char* kFirst[] = {"James", "Mary", "Robert", "Patricia", "John", "Jennifer", "Michael", "Linda", "David",
                        "Elizabeth", "William", "Barbara", "Richard", "Susan", "Joseph", "Jessica", "Wei",
                        "Ana", "Luis", "Mei", "Carlos", "Sofia", "Ahmed", "Olga"};
const char* kLast[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis", "Rodriguez",
                       "Martinez", "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson", "Thomas", "Taylor",
                       "Moore", "Jackson", "Martin", "Lee", "Chen", "Nguyen", "Patel"};

// Takes the array by reference, so the length comes from its type and a plain pointer does not
// compile. The lists above can grow without a count to update.
template <class T, size_t N>
constexpr size_t countOf(T (&)[N]) {
  return N;
}

// Expects a ten-digit value: 2125550100 splits into 212, 555 and 100, and the zero padding prints
// the last as 0100. The longest form, "+1 (212) 555-0100", needs 18 bytes in out with its
// terminator.
void formatNumber(uint64_t digits, unsigned style, char* out) {
  const unsigned npa = static_cast<unsigned>(digits / 10000000), nxx = static_cast<unsigned>(digits / 10000 % 1000),
                 line = static_cast<unsigned>(digits % 10000);
  switch (style) {
    case 0: std::sprintf(out, "%03u%03u%04u", npa, nxx, line); break;
    case 1: std::sprintf(out, "(%03u) %03u-%04u", npa, nxx, line); break;
    case 2: std::sprintf(out, "%03u-%03u-%04u", npa, nxx, line); break;
    case 3: std::sprintf(out, "+1 %03u %03u %04u", npa, nxx, line); break;
    case 4: std::sprintf(out, "1-%03u-%03u-%04u", npa, nxx, line); break;
    case 5: std::sprintf(out, "%03u.%03u.%04u", npa, nxx, line); break;
    default: std::sprintf(out, "+1 (%03u) %03u-%04u", npa, nxx, line); break;
  }
}

// These go into the CSV unquoted, so an entry must not hold a comma, a quote or a line break. The
// empty one becomes an empty field there and a blank line in the text file.
const char* kInvalid[] = {"202-302-123", "n/a", "102-555-0100", "555-0100", "", "2023021234567", "unknown",
                          "(212) 155-0100", "tel:", "000-000-0000"};

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : "bench/data";
  // Text that is not a number parses as 0, which leaves numbers.csv with its header alone and
  // numbers.txt empty.
  const uint64_t rows = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 10000000;
  std::filesystem::create_directories(folder);
  // With a fixed seed, each run draws the same data. The blocks are drawn before the rows, so the
  // row count does not affect reference.csv, and a smaller count yields the first rows of a larger
  // run.
  Random random{20260720};

  // Blocks: most NPAs 201..989 get a state; about 85 % of its
  // exchanges 200..999 are listed.
  std::vector<uint32_t> listed, unlisted;
  {
    FILE* out = std::fopen((folder / "reference.csv").c_str(), "wb");
    if (!out) return std::perror("reference.csv"), 1;
    std::fputs("npa,nxx,state,city,carrier\n", out);
    for (unsigned npa = 201; npa <= 989; ++npa) {
      // A skipped NPA enters neither list, so no valid number is ever built from it.
      if (npa % 100 == 11 || random.chance(0.05)) continue;
      const char* state = kStates[random.below(countOf(kStates))];
      const size_t cityBase = random.below(countOf(kCities));
      for (unsigned nxx = 200; nxx <= 999; ++nxx) {
        // Packs both parts into one integer: 212 and 555 give 212555.
        const uint32_t block = npa * 1000 + nxx;
        if (!random.chance(0.85)) {
          unlisted.push_back(block);
          continue;
        }
        listed.push_back(block);
        // Each NPA draws its cities from six neighbouring entries starting at cityBase; the
        // remainder wraps past the end of the list to its start.
        const char* city = kCities[(cityBase + random.below(6)) % countOf(kCities)];
        const char* carrier = kCarriers[random.below(countOf(kCarriers))];
        // Quotes every carrier with an ampersand and about 1 % of the others, so a reader of the
        // file meets both quoted and plain fields.
        if (std::strchr(carrier, '&') || random.chance(0.01)) {
          std::fprintf(out, "%u,%u,%s,\"%s\",\"%s\"\n", npa, nxx, state, city, carrier);
        } else {
          std::fprintf(out, "%u,%u,%s,%s,%s\n", npa, nxx, state, city, carrier);
        }
      }
    }
    std::fclose(out);
  }

  FILE* csv = std::fopen((folder / "numbers.csv").c_str(), "wb");
  FILE* txt = std::fopen((folder / "numbers.txt").c_str(), "wb");
  if (!csv || !txt) return std::perror("numbers"), 1;
  // Static because 2 MiB of locals would strain the stack; the streams use these buffers until
  // they are closed.
  static char csvBuffer[1 << 20], txtBuffer[1 << 20];
  // The buffer has to be set before the first write to the stream.
  std::setvbuf(csv, csvBuffer, _IOFBF, sizeof csvBuffer);
  std::setvbuf(txt, txtBuffer, _IOFBF, sizeof txtBuffer);
  std::fputs("name,phone,email\n", csv);
  // Holds freshly drawn numbers only, not repeats or invalid entries, at 8 bytes each. Reserving
  // one slot per row means it never reallocates.
  std::vector<uint64_t> seen;
  seen.reserve(rows);
  char number[40];
  for (uint64_t i = 0; i < rows; ++i) {
    const char* first = kFirst[random.below(countOf(kFirst))];
    const char* last = kLast[random.below(countOf(kLast))];
    const char* text = number;
    if (random.chance(0.03)) {
      text = kInvalid[random.below(countOf(kInvalid))];
    } else {
      uint64_t digits;
      // The empty check comes first because the first valid row has nothing to repeat and below(0)
      // would fail.
      if (!seen.empty() && random.chance(0.10)) {
        digits = seen[random.below(seen.size())];
      } else {
        const bool inTable = random.chance(0.85);
        const auto& blocks = inTable ? listed : unlisted;
        // Widened to 64 bits before multiplying: 212555 * 10000 + 100 is 2125550100, and blocks
        // from 430 up exceed 32 bits.
        digits = uint64_t{blocks[random.below(blocks.size())]} * 10000 + random.below(10000);
        seen.push_back(digits);
      }
      // The style is drawn anew for repeats too, so the same number can return in another notation
      // and comparing the raw text would miss it.
      formatNumber(digits, static_cast<unsigned>(random.below(7)), number);
    }
    // Both files print the same text, so row i of one matches row i of the other, after the CSV
    // header. Names and addresses recur freely, with only 24 * 24 = 576 pairs.
    std::fprintf(csv, "%s %s,%s,%s.%s@example.com\n", first, last, text, first, last);
    std::fprintf(txt, "%s\n", text);
  }
  std::fclose(csv);
  std::fclose(txt);
  std::printf("wrote %s: reference.csv (%zu blocks), numbers.csv and numbers.txt (%llu rows)\n",
              folder.c_str(), listed.size(), static_cast<unsigned long long>(rows));
  return 0;
}
