// The tool's commands. Each adds itself to the command line and runs when chosen.
#pragma once

#include <CLI/CLI.hpp>

namespace rfidlink::tool {

// Registers `connect`: connects to a reader, reports the outcome, disconnects.
void AddConnectCommand(CLI::App &app, int &exitCode);
// Registers `caps`: connects to a reader and prints its capabilities (readable or --json).
void AddCapsCommand(CLI::App &app, int &exitCode);
// Registers `reset`: deletes every ROSpec and AccessSpec of a reader.
void AddResetCommand(CLI::App &app, int &exitCode);
// Registers `inventory`: runs an inventory on one or more readers and writes what they read.
void AddInventoryCommand(CLI::App &app, int &exitCode);
// Registers `read`: reads words of a memory bank of one tag and prints them as hex.
void AddReadCommand(CLI::App &app, int &exitCode);
// Registers `write`: writes words into a memory bank of one tag.
void AddWriteCommand(CLI::App &app, int &exitCode);
// Registers `lock`: changes the lock state of fields of one tag.
void AddLockCommand(CLI::App &app, int &exitCode);
// Registers `kill`: kills one tag with its kill password.
void AddKillCommand(CLI::App &app, int &exitCode);
// Registers `config`: prints a reader's current settings, or changes them (`config HOST set KEY=VALUE...`).
void AddConfigCommand(CLI::App &app, int &exitCode);
// Registers `mgmt`: logs in to a reader's management and runs one management subcommand.
void AddMgmtCommand(CLI::App &app, int &exitCode);

} // namespace rfidlink::tool
