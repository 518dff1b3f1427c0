// doctor_internal.h -- what the installation check's files share: the
// report being made (its findings, each a check with its mark and fix, and
// its details, section by section) and the check of each topic.
#pragma once

#include <string>
#include <vector>

#include "doctor/doctor.h"

namespace doctor {

// The report, line by line, in code page 437 (plain ASCII but for the
// BBSes' own names).
struct Report {
  std::vector<Finding> findings;  // the checks, in the order made
  std::vector<std::string> lines;  // the details

  void Item(const std::string& line) { lines.push_back("  " + line); }
  void Section(const std::string& title) {
    lines.emplace_back();
    lines.push_back("== " + title);
  }
  void Pass(const std::string& text) { Add({Finding::Mark::kPass, text, ""}); }
  void Warn(const std::string& text, const std::string& fix = "") {
    Add({Finding::Mark::kWarning, text, fix});
  }
  void Problem(const std::string& text, const std::string& fix) {
    Add({Finding::Mark::kProblem, text, fix});
  }
  // A finding, also a line of the details where it was found.
  void Add(const Finding& finding) {
    findings.push_back(finding);
    if (finding.mark != Finding::Mark::kPass)
      lines.push_back(std::string(finding.mark == Finding::Mark::kProblem ? "  PROBLEM: "
                                                                          : "  WARNING: ") +
                      finding.text);
  }
  int Problems() const {
    int n = 0;
    for (const Finding& f : findings) n += f.mark == Finding::Mark::kProblem ? 1 : 0;
    return n;
  }
};

std::string Quoted(const std::string& text);
// The folder of a path ("." for a bare name).
std::string Folder(const std::string& path);

// The game's own files named by its configuration, each a topic of its
// own: spfort.cfg's names and drop-file path, the bulletins of sysop.cfg,
// web.cfg's folders, league.cfg with its key and mail folders. Each adds
// its findings and details; nothing is written. A bulletin in a game
// directory that cannot be written is the directory's problem, not one
// of its own.
void CheckSpfortCfg(platform::Disk& disk, Report& r, bool doorRun);
void CheckBulletins(platform::Disk& disk, Report& r, bool gameDirWritable);
void CheckWebCfg(platform::Disk& disk, Report& r);
void CheckLeagueCfg(platform::Services& sys, Report& r);

}  // namespace doctor
