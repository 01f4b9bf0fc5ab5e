#pragma once
// `skirmish admin`: the operators' and scripts' tool for a backend store.
//
//   skirmish admin --store FILE [--project ID] [--config DIR] [--json] COMMAND
//     title get [KEY]              the remote configuration, or one value
//     title set KEY VALUE
//     catalogue list
//     catalogue set ITEM_ID [--class helmet|misc|dance] [--name TEXT] [--description TEXT]
//                           [--tags A,B] [--co PRICE|none] [--dm PRICE]
//     player create --device-id ID --name NAME
//     player show NAME_OR_ACCOUNT_ID     balances, inventory, player data, operator grants
//     player grant NAME_OR_ACCOUNT_ID CO|DM AMOUNT --reason TEXT   (negative takes)
//
// A missing store is created and seeded from --config (default: the assets' "config"
// folder). --project defaults to the newest project. With --json each command prints one
// JSON object. Bad input prints a message on standard error, exits with 1, and changes
// nothing.

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace skirmish {

// Adds the `admin` subcommand to `root`; when it runs it sets `exitCode` (0 done, 1
// refused or failed). Output goes to standard output and error.
void addAdminCommand(CLI::App& root, int& exitCode);
// The same with the streams given. `out` and `err` must outlive the parse of `root`.
void addAdminCommand(CLI::App& root, int& exitCode, std::ostream& out, std::ostream& err);

// Parses and runs `skirmish admin <args...>`; returns the exit code (usage errors
// included). For tests and scripts embedding the tool.
int runAdminCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace skirmish
