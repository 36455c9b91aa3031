// The management subcommands of `rfidlink mgmt`, each on a logged-in
// session with arguments already checked; each returns the exit code.
#pragma once

#include "mgmt_args.h"
#include "mgmt_secret.h"
#include "mgmt_session.h"

namespace rfidlink::tool {

int RunLogin(Session &session);
int RunInfo(Session &session);
int RunStats(Session &session);
int RunProfileList(Session &session);
int RunProfileExport(Session &session, const ProfileFile &file);
int RunProfileImport(Session &session);
// Makes the profile of the arguments the active one, or deletes it.
int RunProfileChoice(Session &session, bool activate);
int RunTime(Session &session);
int RunTimeSet(Session &session, SYSTEMTIME time);
int RunLlrp(Session &session);
int RunLlrpSet(Session &session);
int RunRestart(Session &session);
// Starts a software update; with --wait, shows its progress until it ends.
int RunUpdate(Session &session, const SecretText &ftpPassword);

} // namespace rfidlink::tool
