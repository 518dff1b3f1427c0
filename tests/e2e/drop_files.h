// drop_files.h -- the drop files the end-to-end tests lay in a BBS's node
// folder, as today's BBSes write them.
#pragma once

#include <string>
#include <vector>

namespace e2e {

// A 52-line DOOR.SYS: John Doe on `port` at 38400, security level 100,
// `minutesLeft` minutes left.
inline std::string DoorSys(const std::string& port = "COM1:",
                           const std::string& minutesLeft = "60") {
  const std::vector<std::string> lines = {
      port, "38400", "8", "1", "38400", "Y", "N", "Y", "N", "John Doe",
      "Springfield, IL", "217-555-0100", "217-555-0199", "SECRET", "100", "42",
      "03/14/2026", "3600", "60", "GR", "24", "N", "1,2,3", "1", "12/31/2026",
      "7", "Z", "5", "12", "0", "9999", "01/01/1970", "/bbs/data/", "/bbs/file/",
      "The Sysop", "Johnny", "00:00", "Y", "N", "N", "7", "-3", "03/13/2026",
      "10:00", "10:00", "999", "0", "1", "2", "Likes slots", "0", "0"};
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) s += (i == 18 ? minutesLeft : lines[i]) + "\r\n";
  return s;
}

// DOOR32.SYS with LF line ends: comm type and handle, the BBS (name and
// version, as Synchronet writes them), then the caller, ANSI, with
// `timeLeft` on line 9 (minutes; WWIV writes seconds).
inline std::string Door32Sys(int commType, int handle, const std::string& bbs = "Test BBS 1.0",
                             const std::string& timeLeft = "60") {
  return std::to_string(commType) + "\n" + std::to_string(handle) + "\n38400\n" + bbs +
         "\n7\nJohn Doe\nJohnny\n100\n" + timeLeft + "\n1\n1\n";
}

}  // namespace e2e
