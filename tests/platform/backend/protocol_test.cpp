/*
 * Drives the backend the way a JSON client would, passing operation names and JSON bodies to the
 * dispatcher and reading back typed replies or errors. The first test follows one player from
 * sign-in to inventory. Its steps share the store and the ticket from the sign-in, so later
 * answers depend on earlier calls. The next two tests check what comes back for malformed bodies
 * and unreadable operation names. The last needs no backend, since it only converts errors and
 * times to text and back.
 */
#include <gtest/gtest.h>

#include "platform/backend/json_dispatch.h"
#include "tests/platform/backend/backend_fixture.h"

namespace skirmish::test {
namespace {

using Code = BackendErrorCode;

class ProtocolTest : public CoreFixture {
 protected:
  // Leaving out the ticket sends the call as a signed-out client, which is how sign-in itself and
  // the refusal tests below use it.
  BackendResult<Json> send(std::string_view op, const Json& body, const std::string& ticket = {}) {
    return dispatchJson(*core, op, ticket, body);
  }
};

// A client speaking only JSON signs up, names itself, buys and reads its inventory.
TEST_F(ProtocolTest, EveryOperationRunsThroughItsJsonForm) {
  auto signIn = send("SignInWithDeviceId", {{"ProjectId", kProject}, {"DeviceId", "dev-1"}, {"CreateAccount", true}});
  ASSERT_TRUE(signIn.ok()) << signIn.error().report();
  SignInReply session;
  // Parsing into the typed reply checks the field names and types as well as the success. The
  // ASSERT stops the test here because every later call needs the ticket.
  ASSERT_TRUE(fromJson(signIn.value(), session).ok()) << signIn->dump();
  EXPECT_TRUE(session.newlyCreated);
  const std::string t = session.sessionTicket;

  EXPECT_TRUE(send("UpdateDisplayName", {{"DisplayName", "Zoë"}}, t).ok());
  EXPECT_TRUE(send("UpdatePlayerData", {{"Data", {{"day_last", "0"}}}}, t).ok());
  EXPECT_EQ(send("GetPlayerProfile", Json::object(), t)->at("DisplayName"), "Zoë");
  EXPECT_EQ(send("GetPlayerData", {{"Keys", {"day_last"}}}, t)->at("Data"), (Json{{"day_last", "0"}}));
  EXPECT_EQ(send("GetTitleData", {{"Keys", {"QC"}}}, t)->at("Data"), (Json{{"QC", "2"}}));
  EXPECT_EQ(send("GetServerTime", Json::object(), t)->at("Time"), "2024-03-10T12:00:00.000Z");
  // The new account starts with no diamonds, so the balance after the grant equals the grant: 0 +
  // 5 = 5.
  EXPECT_EQ(send("AddCurrency", {{"Currency", "DM"}, {"Amount", 5}, {"Reason", "VideoReward"}}, t)->at("Balance"), 5);

  // The dance costs 0 diamonds, so buying it leaves the 5 diamonds granted above untouched for the
  // inventory check.
  auto bought = send("PurchaseItem", {{"ItemId", "6_dance"}, {"Price", 0}, {"Currency", "DM"}}, t);
  ASSERT_TRUE(bought.ok()) << bought.error().report();
  PurchaseItemReply purchase;
  ASSERT_TRUE(fromJson(bought.value(), purchase).ok()) << bought->dump();
  ASSERT_EQ(purchase.items.size(), 1u);
  // Nothing moves the test clock after sign-in, so the purchase time is exactly the start time.
  EXPECT_EQ(purchase.items[0].purchased, testStart());

  auto inventory = send("GetInventory", Json::object(), t);
  ASSERT_TRUE(inventory.ok());
  GetInventoryReply inv;
  ASSERT_TRUE(fromJson(inventory.value(), inv).ok());
  // A currency that was never granted is still listed, with a balance of 0.
  EXPECT_EQ(inv.balances, (std::map<std::string, std::int64_t>{{"CO", 0}, {"DM", 5}}));
  ASSERT_EQ(inv.items.size(), 1u);
  EXPECT_EQ(inv.items[0].itemInstanceId, purchase.items[0].itemInstanceId);

  auto catalogue = send("GetCatalogue", Json::object(), t);
  ASSERT_TRUE(catalogue.ok());
  GetCatalogueReply items;
  ASSERT_TRUE(fromJson(catalogue.value(), items).ok());
  EXPECT_EQ(items.items, core->store().catalogue(kProject));
  // Pins the number of operations, so adding or removing one fails here until this number is
  // changed.
  EXPECT_EQ(backendOperations().size(), 12u);
}

TEST_F(ProtocolTest, MalformedRequestsAreRefusedNamingTheField) {
  struct Case {
    const char* op;
    Json body;
    Code code;
    const char* says;
  };
  // Each body breaks one rule. 1.5 is not a whole number, 18446744073709551615 is 2^64 - 1 and
  // does not fit a signed 64-bit amount, and the last key is 1 + 70 = 71 characters against a
  // limit of 64.
  const std::vector<Case> cases{
      {"SignInWithDeviceId", Json::array(), Code::InvalidRequest, "JSON object"},
      {"SignInWithDeviceId", {{"ProjectId", kProject}}, Code::InvalidRequest, "field DeviceId is missing"},
      {"SignInWithDeviceId",
       {{"ProjectId", kProject}, {"DeviceId", 7}},
       Code::InvalidRequest,
       "field DeviceId must be a string"},
      {"SignInWithCustomId",
       {{"ProjectId", kProject}, {"CustomId", "x"}, {"CreateAccount", "yes"}},
       Code::InvalidRequest,
       "field CreateAccount"},
      {"AddCurrency", {{"Currency", "CO"}, {"Amount", 1.5}, {"Reason", "Match"}}, Code::InvalidRequest, "field Amount"},
      {"AddCurrency",
       {{"Currency", "CO"}, {"Amount", 18446744073709551615u}, {"Reason", "Match"}},
       Code::InvalidRequest,
       "too large"},
      {"AddCurrency", {{"Currency", "CO"}, {"Amount", 10}, {"Reason", "Gift"}}, Code::InvalidRequest, "field Reason"},
      {"UpdatePlayerData", {{"Data", {{"k", 1}}}}, Code::InvalidRequest, "field Data"},
      {"DeleteAccount", Json::object(), Code::UnknownOperation, "DeleteAccount"},
      {"UpdatePlayerData",
       {{"Data", {{"a" + std::string(70, 'b'), "x"}}}},
       Code::InvalidRequest,
       "is longer than 64 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.dump());
    // No ticket is sent, yet the AddCurrency and UpdatePlayerData cases expect InvalidRequest and
    // not NotSignedIn, so the form of the body has to be checked before the session.
    auto r = send(c.op, c.body);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, c.code);
    EXPECT_EQ(r.error().operation, c.op);
    EXPECT_NE(r.error().message.find(c.says), std::string::npos) << r.error().message;
  }
}

// Names from outside are never echoed raw: a reply's text is always valid JSON text.
TEST_F(ProtocolTest, RefusalsOfBadBytesAreValidUtf8) {
  // 0xFF never occurs in UTF-8, and 0xC3 opens a two-byte sequence that the following x does not
  // complete. The name is 6 + 2 + 100 = 108 bytes long, so the error must also shorten it to meet
  // the 70-byte bound below.
  const std::string op = "Delete\xFF\xC3" + std::string(100, 'x');
  auto r = send(op, Json::object());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, Code::UnknownOperation);
  EXPECT_LE(r.error().operation.size(), 70u);
  EXPECT_EQ(r.error().message.find('\xFF'), std::string::npos);
  EXPECT_NO_THROW((void)errorToJson(r.error()).dump());  // the strict form: throws on bytes that are not UTF-8
}

TEST(ProtocolForms, ErrorsAndTimesRoundTrip) {
  BackendError e = backendError(Code::NameNotAvailable, "Name not available");
  const Json wire = errorToJson(e);
  // With no operation set, the wire form holds exactly these two fields.
  EXPECT_EQ(wire, (Json{{"Error", "NameNotAvailable"}, {"ErrorMessage", "Name not available"}}));
  const BackendError back = errorFromJson(wire);
  EXPECT_EQ(back.code, Code::NameNotAvailable);
  EXPECT_EQ(back.message, "Name not available");
  // An error code that is not text cannot be matched to a known code, so it reads as Unavailable.
  EXPECT_EQ(errorFromJson(Json{{"Error", 3}}).code, Code::Unavailable);
  e.operation = "UpdateDisplayName";
  EXPECT_EQ(e.report(), "UpdateDisplayName: NameNotAvailable: Name not available");

  // 2024 is a leap year, so 29 February is a real date here, while the same day in 2023 is refused
  // below.
  const auto t = parseBackendTime("2024-02-29T23:59:58.123Z");
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(formatBackendTime(t.value()), "2024-02-29T23:59:58.123Z");
  // The fraction may be left out on input, but output always carries three digits.
  EXPECT_EQ(formatBackendTime(parseBackendTime("1970-01-01T00:00:00Z").value()), "1970-01-01T00:00:00.000Z");
  // In order: a day that does not exist, a space in place of the T, hour 24, no Z, a one-digit
  // fraction and empty text.
  for (const char* bad : {"2023-02-29T00:00:00Z", "2024-01-01 00:00:00Z", "2024-01-01T24:00:00Z", "2024-01-01T00:00:00",
                          "2024-01-01T00:00:00.5Z", ""}) {
    EXPECT_FALSE(parseBackendTime(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace skirmish::test
