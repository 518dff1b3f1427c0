// linux_terminal.h -- the terminals the program switched to raw mode (the
// sysop's console, the caller's line), given back their modes on every way
// out: return, exit(), and the signals that end the program. Also the
// hang-up of the caller's line, which the door takes as carrier loss.
#pragma once

#include <termios.h>

namespace platform {

// Puts `fd` in mode `raw` after remembering `saved`, and registers it to
// be given `saved` back (and `restoreBytes`, if any, written to it first)
// at exit and on a fatal signal. Returns a slot for Untake, or -1 when the
// terminal refused the mode.
int TakeTerminal(int fd, const termios& saved, const termios& raw,
                 const char* restoreBytes);
// Gives one terminal back its mode now.
void Untake(int slot);

// Installs the handlers once: SIGINT and SIGTERM give the terminals back
// and end the program by the signal; SIGPIPE is ignored (a write to a
// closed connection fails with EPIPE instead); SIGHUP does the same as
// SIGINT until HangupIsCarrier(true). From then on SIGHUP and SIGTERM
// (what BBSes send a door whose caller hung up) only mark the hang-up for
// HangupSeen, so the door ends its run in order.
void InstallSignalHandlers();
// The file (a watch socket) that exit() and those signals remove too; ""
// for none.
void RemoveAtExit(const char* path);
void HangupIsCarrier(bool on);
bool HangupSeen();

}  // namespace platform
