/*
 * Builds the admin command tree and runs the chosen command against a backend store. The
 * registering functions bind options to one shared AdminState, which the parser fills before a
 * leaf command's callback fires. That callback passes an action to AdminState::run, which opens
 * the store, settles the project, calls the action and prints its result. Actions never write to a
 * stream: they return an Output or a backend error, and run turns that into printed text and an
 * exit code. Each action fills both the JSON and the text form, and run picks one when it prints.
 */
#include "apps/skirmish/admin_command.h"

#include <pwd.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <sstream>

#include "platform/backend/backend_operator.h"
#include "platform/engine/assets.h"

namespace skirmish {

namespace {

// What a command prints: one JSON object with --json, else text for people.
struct Output {
  Json json;
  std::string text;
};

using Action = std::function<BackendResult<Output>(BackendOperator&, const std::string& project)>;

// The player data a new account starts with, as the game's name entry writes it.
const std::map<std::string, std::string> kNewPlayerData{
    {"character_use", "0"}, {"day_last", "0"}, {"match_list", "0-0-0-0-0"}, {"helmet_last", ""}, {"misc_last", ""},
};

// Uses the effective user id, so a run under sudo is recorded as the user it acts as. An id
// without a passwd entry, as can happen in a container, gives a string such as "uid 1000" instead
// of failing. The name is copied out at once because getpwuid may reuse its storage on a later
// call.
std::string operatorName() {
  if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr) {
    return pw->pw_name;
  }
  return "uid " + std::to_string(geteuid());
}

// An item without a price in this currency shows "-", which keeps it distinct from a price of 0.
std::string priceText(const CatalogueItem& item, std::string_view currency) {
  const auto p = item.price(currency);
  return p ? std::to_string(*p) : std::string("-");
}

std::string itemLine(const CatalogueItem& item) {
  std::string tags;
  // The comma goes before each tag but the first, so tags a and b print as [a,b] and an item
  // without tags prints as [].
  for (const auto& t : item.tags) tags += (tags.empty() ? "" : ",") + t;
  return item.itemId + "  " + item.itemClass + "  CO " + priceText(item, kCoins) + "  DM " +
         priceText(item, kDiamonds) + "  \"" + item.displayName + "\"  [" + tags + "]" +
         (item.description.empty() ? "" : "  (" + item.description + ")");
}

Json grantJson(const OperatorGrantRecord& g) {
  return Json{{"currency", g.currency}, {"amount", g.amount},         {"balance_after", g.balanceAfter},
              {"reason", g.reason},     {"operator", g.operatorName}, {"at", formatBackendTime(g.at)}};
}

Output playerOutput(const std::string& project, const PlayerSummary& p) {
  Json inventory = Json::array();
  for (const auto& item : p.inventory) inventory.push_back(toJson(item));
  Json grants = Json::array();
  for (const auto& g : p.operatorGrants) grants.push_back(grantJson(g));
  Output o;
  // A missing display name becomes JSON null here but "(none)" in the text below, so a script can
  // tell an unnamed account from one really called "(none)".
  o.json = Json{{"project", project},
                {"account_id", p.account.accountId},
                {"display_name", p.account.displayName ? Json(*p.account.displayName) : Json(nullptr)},
                {"created", formatBackendTime(p.account.created)},
                {"balances", p.balances},
                {"inventory", inventory},
                {"player_data", p.playerData},
                {"operator_grants", grants}};
  std::ostringstream t;
  t << "account " << p.account.accountId << " in " << project << "\n"
    << "name: " << p.account.displayName.value_or("(none)") << "\n"
    << "created: " << formatBackendTime(p.account.created) << "\n"
    << "balances:";
  for (const auto& [currency, amount] : p.balances) t << " " << currency << " " << amount;
  t << "\ninventory (" << p.inventory.size() << "):";
  for (const auto& item : p.inventory) {
    t << "\n  " << item.itemId << "  " << item.itemClass << "  bought for " << item.unitPrice << " "
      << item.unitCurrency << " at " << formatBackendTime(item.purchased);
  }
  t << "\nplayer data (" << p.playerData.size() << "):";
  for (const auto& [key, value] : p.playerData) t << "\n  " << key << " = " << value;
  t << "\noperator grants (" << p.operatorGrants.size() << "):";
  for (const auto& g : p.operatorGrants) {
    t << "\n  " << formatBackendTime(g.at) << "  " << g.amount << " " << g.currency << " by " << g.operatorName << ": "
      << g.reason;
  }
  o.text = t.str();
  return o;
}

// The parsed command line of one run, shared by the subcommands' callbacks.
struct AdminState {
  // Keeps references only, so the exit code and both streams must still exist when the parser
  // fires a callback.
  AdminState(int& code, std::ostream& o, std::ostream& e) : exitCode(code), out(o), err(e) {}

  int& exitCode;
  std::ostream& out;
  std::ostream& err;

  std::string store;
  std::string database;
  std::string project;
  std::string config;
  bool json = false;

  // Shared by title get and title set. It stays empty when get is run without KEY, and the get
  // action takes that as a request for the whole configuration.
  std::string key;
  std::string value;

  std::string itemId;
  std::string itemClass;
  std::string itemName;
  std::string description;
  std::vector<std::string> tags;
  // Held as text because --co accepts the word "none" as well as a number; catalogueChange does
  // the parsing.
  std::string coinPrice;
  std::int64_t diamondPrice = 0;
  // These option handles let catalogueChange tell an option that was given from one left at its
  // default, which the bound values alone can't show: a diamondPrice of 0 may be either.
  // addCatalogueCommands sets them, and catalogueChange dereferences them without a null check, so
  // it must only run after that registration.
  CLI::Option* classOption = nullptr;
  CLI::Option* nameOption = nullptr;
  CLI::Option* descriptionOption = nullptr;
  CLI::Option* tagsOption = nullptr;
  CLI::Option* coinOption = nullptr;
  CLI::Option* diamondOption = nullptr;

  std::string deviceId;
  std::string displayName;
  std::string player;
  std::string currency;
  std::int64_t amount = 0;
  std::string reason;

  void fail(const std::string& message) {
    err << "skirmish admin: " << message << "\n";
    exitCode = 1;
  }

  // Carries out one command from start to finish. Every failure goes through fail, which writes to
  // the error stream and sets the exit code to 1, so the output stream gets text only when the
  // action succeeded. The store and the operator object live only for this call, so an action must
  // not keep references to them.
  void run(const Action& action) {
    const std::filesystem::path seed =
        config.empty() ? Assets::defaultRoot() / "config" : std::filesystem::path(config);
    // The parser rejects --store together with --db but accepts neither of them, so that case is
    // caught here, before anything is opened.
    if (store.empty() && database.empty()) return fail("name the store: --store FILE or --db URL");
    auto opened = BackendStore::open(BackendStoreOptions{store, true, seed, database});
    if (!opened) return fail(opened.error());
    SystemBackendClock clock;
    BackendOperator op(*opened.value(), clock);
    std::string projectId = project;
    // Without --project the store is asked for its newest project, so the action always receives a
    // settled id and prints it in its result. A store that can't name one ends the run before the
    // action is called.
    if (projectId.empty()) {
      auto newest = op.newestProject();
      if (!newest) return fail(newest.error().message);
      projectId = newest.value();
    }
    auto result = action(op, projectId);
    if (!result) return fail(result.error().message);
    out << (json ? result->json.dump() : result->text) << "\n";
    exitCode = 0;
  }

  // The account named on the command line, by id or display name.
  BackendResult<std::string> resolvePlayer(BackendOperator& op, const std::string& projectId) const {
    return op.findPlayer(projectId, player);
  }

  // Collects only the options present on the command line, so a field that wasn't named stays
  // unset in the change. With just --dm 5, for instance, only diamondPrice is assigned.
  BackendResult<CatalogueItemChange> catalogueChange() const {
    CatalogueItemChange change;
    if (classOption->count() > 0) change.itemClass = itemClass;
    if (nameOption->count() > 0) change.displayName = itemName;
    if (descriptionOption->count() > 0) change.description = description;
    if (tagsOption->count() > 0) {
      // Empty pieces are dropped, so "a,,b" gives a and b. The list is assigned even when nothing
      // is left, which makes an empty --tags a request for no tags rather than the same as leaving
      // the option out.
      std::vector<std::string> kept;
      for (const auto& t : tags) {
        if (!t.empty()) kept.push_back(t);
      }
      change.tags = kept;
    }
    if (coinOption->count() > 0) {
      // Removing the price has its own flag, so no number, not even 0, doubles as "no price".
      if (coinPrice == "none") {
        change.removeCoinPrice = true;
      } else {
        std::int64_t price = 0;
        std::istringstream in(coinPrice);
        // Both tests are needed: the read fails on "abc", an empty text or a number too large for
        // 64 bits, while the end check catches leftovers. "250" is read to its end and accepted;
        // "250x" and "2.5" give 250 and 2 but stop early and are refused.
        if (!(in >> price) || !in.eof()) {
          return backendError(BackendErrorCode::InvalidRequest, "--co must be a whole number or \"none\"");
        }
        change.coinPrice = price;
      }
    }
    if (diamondOption->count() > 0) change.diamondPrice = diamondPrice;
    return change;
  }
};

// Each callback captures the shared pointer by value, so the state lives as long as the parser
// that holds the callbacks, well after this function has returned.
void addTitleCommands(CLI::App& admin, const std::shared_ptr<AdminState>& s) {
  CLI::App* title = admin.add_subcommand("title", "Read or change the remote configuration");
  title->require_subcommand(1);

  CLI::App* get = title->add_subcommand("get", "Print the remote configuration, or one value");
  get->add_option("KEY", s->key, "One key only");
  get->callback([s] {
    s->run([s](BackendOperator& op, const std::string& project) -> BackendResult<Output> {
      auto data = op.titleData(project);
      if (!data) return data.error();
      if (s->key.empty()) {
        std::string text;
        // Newlines go between entries and not after the last, since run ends the output with one
        // itself.
        for (const auto& [k, v] : data.value()) text += (text.empty() ? "" : "\n") + k + " = " + v;
        return Output{Json{{"project", project}, {"title_data", data.value()}}, text};
      }
      const auto it = data->find(s->key);
      // An unknown key is an error and not an empty value, so a script can tell a missing key from
      // one set to an empty string by the exit code.
      if (it == data->end()) {
        return backendError(BackendErrorCode::InvalidRequest,
                            "the remote configuration of " + project + " has no key \"" + s->key + "\"");
      }
      return Output{Json{{"project", project}, {"key", s->key}, {"value", it->second}}, it->second};
    });
  });

  CLI::App* set = title->add_subcommand("set", "Set one value of the remote configuration");
  set->add_option("KEY", s->key)->required();
  set->add_option("VALUE", s->value)->required();
  set->callback([s] {
    s->run([s](BackendOperator& op, const std::string& project) -> BackendResult<Output> {
      auto set = op.setTitleValue(project, s->key, s->value);
      if (!set) return set.error();
      // Echoes the arguments once the store has accepted them; the value isn't read back.
      return Output{Json{{"project", project}, {"key", s->key}, {"value", s->value}},
                    s->key + " = " + s->value + " in " + project};
    });
  });
}

void addCatalogueCommands(CLI::App& admin, const std::shared_ptr<AdminState>& s) {
  CLI::App* catalogue = admin.add_subcommand("catalogue", "Read or change the item catalogue");
  catalogue->require_subcommand(1);

  CLI::App* list = catalogue->add_subcommand("list", "Print every item");
  list->callback([s] {
    s->run([](BackendOperator& op, const std::string& project) -> BackendResult<Output> {
      auto items = op.catalogue(project);
      if (!items) return items.error();
      Json all = Json::array();
      std::string text;
      for (const auto& item : items.value()) {
        all.push_back(toJson(item));
        text += (text.empty() ? "" : "\n") + itemLine(item);
      }
      return Output{Json{{"project", project}, {"items", all}}, text};
    });
  });

  CLI::App* set = catalogue->add_subcommand("set", "Create or change one item");
  set->add_option("ITEM_ID", s->itemId)->required();
  // The returned handles are stored because catalogueChange asks each one whether it was given. An
  // option added here needs its handle kept and a matching test there, or its value never reaches
  // the store.
  s->classOption = set->add_option("--class", s->itemClass, "helmet, misc or dance");
  s->nameOption = set->add_option("--name", s->itemName, "Display name");
  s->descriptionOption = set->add_option("--description", s->description, "\"sale\" or \"new\" marks");
  s->tagsOption = set->add_option("--tags", s->tags, "Comma-separated tags")->delimiter(',');
  s->coinOption = set->add_option("--co", s->coinPrice, "Coin price, or none");
  s->diamondOption = set->add_option("--dm", s->diamondPrice, "Diamond price");
  set->callback([s] {
    s->run([s](BackendOperator& op, const std::string& project) -> BackendResult<Output> {
      // The options are turned into a change first, so a malformed --co returns before
      // setCatalogueItem is called.
      auto change = s->catalogueChange();
      if (!change) return change.error();
      auto item = op.setCatalogueItem(project, s->itemId, change.value());
      if (!item) return item.error();
      // Prints the item handed back by setCatalogueItem and not the arguments, so fields the
      // command didn't name appear too.
      return Output{Json{{"project", project}, {"item", toJson(item.value())}}, itemLine(item.value())};
    });
  });
}

void addPlayerCommands(CLI::App& admin, const std::shared_ptr<AdminState>& s) {
  CLI::App* player = admin.add_subcommand("player", "Create, show or credit players");
  player->require_subcommand(1);

  CLI::App* create = player->add_subcommand("create", "Create an account signed in by a device id");
  create->add_option("--device-id", s->deviceId)->required();
  create->add_option("--name", s->displayName)->required();
  create->callback([s] {
    s->run([s](BackendOperator& op, const std::string& project) -> BackendResult<Output> {
      auto id = op.createPlayer(project, s->deviceId, s->displayName, kNewPlayerData);
      if (!id) return id.error();
      return Output{Json{{"project", project}, {"account_id", id.value()}, {"display_name", s->displayName}},
                    "created account " + id.value() + " (" + s->displayName + ") in " + project};
    });
  });

  CLI::App* show = player->add_subcommand("show", "Print a player's balances, inventory and data");
  show->add_option("NAME_OR_ACCOUNT_ID", s->player)->required();
  show->callback([s] {
    s->run([s](BackendOperator& op, const std::string& project) -> BackendResult<Output> {
      // The argument may be a name or an id, while the calls that follow take an account id, so it
      // is resolved first. An unknown player ends the command here.
      auto id = s->resolvePlayer(op, project);
      if (!id) return id.error();
      auto summary = op.player(project, id.value());
      if (!summary) return summary.error();
      return playerOutput(project, summary.value());
    });
  });

  CLI::App* grant = player->add_subcommand("grant", "Give (or, negative, take) currency");
  grant->add_option("NAME_OR_ACCOUNT_ID", s->player)->required();
  grant->add_option("CURRENCY", s->currency, "CO or DM")->required();
  grant->add_option("AMOUNT", s->amount, "Negative takes")->required();
  grant->add_option("--reason", s->reason, "Kept in the audit record")->required();
  grant->callback([s] {
    s->run([s](BackendOperator& op, const std::string& project) -> BackendResult<Output> {
      auto id = s->resolvePlayer(op, project);
      if (!id) return id.error();
      // The grant carries the reason and the system user running the tool, the two details that
      // player show later lists beside the amount. A negative amount is passed on as it is, and
      // the call's result is the balance printed below.
      auto balance = op.grant(project, {.accountId = id.value(),
                                        .currency = s->currency,
                                        .amount = s->amount,
                                        .reason = s->reason,
                                        .operatorName = operatorName()});
      if (!balance) return balance.error();
      return Output{Json{{"project", project},
                         {"account_id", id.value()},
                         {"currency", s->currency},
                         {"amount", s->amount},
                         {"balance", balance.value()}},
                    s->currency + " balance of " + id.value() + " is now " + std::to_string(balance.value())};
    });
  });
}

}  // namespace

void addAdminCommand(CLI::App& root, int& exitCode, std::ostream& out, std::ostream& err) {
  // One state serves every subcommand. That works because require_subcommand(1) at each level lets
  // a single leaf command run per parse, so fields used by several commands, such as key or
  // player, don't clash.
  auto state = std::make_shared<AdminState>(exitCode, out, err);
  CLI::App* admin = root.add_subcommand("admin", "Operate a backend store");
  // Lets an option a subcommand doesn't know be matched by its parent, so --store may also follow
  // the command, as in "admin title get --store FILE". CLI11 copies this setting into subcommands
  // as they are created, so it has to come before the three calls that add them.
  admin->fallthrough();
  admin->require_subcommand(1);
  auto* store = admin->add_option("--store", state->store, "The store file (created and seeded when missing)");
  auto* database = admin->add_option("--db", state->database,
                                     "A PostgreSQL database URL (postgresql://USER@HOST:PORT/NAME) instead of --store");
  // Giving both options becomes a usage error during parsing, before any callback runs.
  store->excludes(database);
  admin->add_option("--project", state->project, "Backend project (default: the newest)");
  admin->add_option("--config", state->config, "Seed files for a new store (default: assets' config)");
  admin->add_flag("--json", state->json, "Print one JSON object");
  addTitleCommands(*admin, state);
  addCatalogueCommands(*admin, state);
  addPlayerCommands(*admin, state);
}

void addAdminCommand(CLI::App& root, int& exitCode) { addAdminCommand(root, exitCode, std::cout, std::cerr); }

int runAdminCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"skirmish"};
  app.require_subcommand(1);
  int exitCode = 0;
  addAdminCommand(app, exitCode, out, err);
  // CLI11 takes a vector of arguments in reverse and consumes it from the back. For title get the
  // vector becomes get, title, admin, so "admin" is pushed last to be read first.
  std::vector<std::string> reversed{args.rbegin(), args.rend()};
  reversed.push_back("admin");
  try {
    // Parsing also runs the command: the callbacks fire inside this call and leave their result in
    // exitCode.
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // Help requests arrive here as well as usage errors. exit prints the matching text to the
    // given streams and returns 0 for help, nonzero for an error.
    return app.exit(e, out, err);
  }
  return exitCode;
}

}  // namespace skirmish
