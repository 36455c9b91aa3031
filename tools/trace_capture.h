// --trace FILE: the library's trace of every reader of the command, at
// every level unless --trace-level narrows it, gathered into one file the
// user names. The library writes a trace file per reader into its trace
// folder; the tool points that folder at a private one for the run and
// appends what it holds to FILE at the end, so that no "<host>_<port>.txt"
// is left in the current folder.
#pragma once

#include <string>

namespace rfidlink::tool {

// Called before the first connect: the trace of this process goes to `file`.
// False (with a message) when no private folder can be made.
bool CaptureTraceInto(const std::string &file);
// Whether a capture was asked for.
bool TraceCaptured();
// Appends the gathered trace to the file and removes the private folder;
// false (with a message) when the file cannot be written.
bool FinishTraceCapture();

// "-v": the tool's own steps on stderr, each with its ISO 8601 UTC time.
void SetVerbose(bool on);
void Step(const std::string &what);

} // namespace rfidlink::tool
