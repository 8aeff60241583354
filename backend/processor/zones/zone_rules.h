#pragma once
// The rules of the time zones the reference table names, from the compiled tzdata files that
// ship with the program (data/zoneinfo/), so that every system gives the same answers whatever
// its own time zone data. abseil reads them; nothing here knows an offset of its own.
#include <memory>
#include <string>
#include <string_view>

#include "absl/time/time.h"
#include "result.h"

namespace tessaly {

// A zone's clock at one instant.
struct ZoneClock {
  int offsetSeconds = 0;  // east of UTC: -18000 for New York in winter
  int hour = 0;           // local time
  int minute = 0;
  bool daylightSaving = false;
  std::string abbreviation;  // EST, MST, …
};

class ZoneRules {
 public:
  // The zones of a folder laid out as /usr/share/zoneinfo (America/Chicago, …) with the tzdata
  // release in VERSION. Fails when VERSION cannot be read, or `folder` is empty.
  static Result<ZoneRules> open(const std::string& folder);

  // The tzdata release the files were compiled from, such as 2026f.
  const std::string& release() const { return release_; }

  // Fails for a name with no file in the folder (or none that abseil can read).
  Result<ZoneClock> at(std::string_view zone, absl::Time instant) const;

 private:
  std::string folder_;
  std::string release_;
};


}  // namespace tessaly
