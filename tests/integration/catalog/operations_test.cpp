// The eleven operations at the wire level, against the scripted catalog.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api-client/zu-catalog/client.hpp"
#include "tests/support/scripted_catalog.hpp"

namespace swagger {
namespace {

namespace asio = boost::asio;
using test_support::catalog_call;

// Goes out unchanged as the whole Authorization value; the header checks below would fail if a
// "Bearer " were put in front of it.
constexpr const char* token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ6dSJ9.c2ln";

// Gives each test its own scripted server, HTTP client and API client, so that neither recorded
// calls nor changed settings carry over. A test scripts an answer, drives one operation to its end
// with run, then looks at the result and at what the server recorded.
class Operations : public ::testing::Test {
 protected:
  // The server member is already built when this body runs, so its port can go into the base path.
  // The API client shares this configuration, which is why tests can change api->cfg afterwards
  // and see the next call use the new value.
  Operations() {
    auto cfg = std::make_shared<Configuration>();
    cfg->BasePath = "http://127.0.0.1:" + std::to_string(server.port()) + "/v1";
    cfg->DefaultHeader["authorization"] = token;
    // Only the address is handed over, so http has to outlive the calls made through api.
    cfg->HTTPClient = &http;
    api = std::make_unique<APIClient>(cfg);
  }

  // Runs one call to its end, within a bounded time.
  template <class T>
  T run(asio::awaitable<T> call) {
    // Empty until the call has finished, which tells a timeout from a result. An exception thrown
    // by the call also leaves it empty, since detached drops it, and then surfaces as "the call
    // did not finish".
    std::optional<T> out;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
          out = co_await std::move(call);
          // Ends run_for as soon as the result is there; otherwise it would go on for up to ten
          // seconds while anything else is still pending on io.
          io.stop();
        },
        asio::detached);
    // A second call in the same test needs this: the stop of the previous one leaves io stopped,
    // and run_for would return at once without running anything.
    io.restart();
    io.run_for(std::chrono::seconds(10));
    if (!out) throw std::runtime_error("the call did not finish");
    return std::move(*out);
  }

  // Throws where a test would use ASSERT, because the fatal assertions only work in functions
  // returning void. GoogleTest reports the exception as a failure of the test.
  catalog_call only_request() {
    const auto calls = server.calls();
    if (calls.size() != 1) throw std::runtime_error("expected one request");
    return calls[0];
  }

  // Members are destroyed in reverse order, so api goes before the http client its configuration
  // points to. Keep api last.
  asio::io_context io;
  test_support::scripted_catalog server;
  platform::http::client http;
  std::unique_ptr<APIClient> api;
};

// The operations return results of different types, so a row holds only what they share, the
// error. This lets a single table cover them all.
struct WireCase {
  const char* name;
  std::function<asio::awaitable<Error>(APIClient&)> call;
  const char* request_line;
};

// Takes the call by value so that it is moved into the coroutine frame. Nothing runs until run
// awaits it, and by then a reference to the temporary passed in would dangle.
template <class R>
asio::awaitable<Error> error_of(asio::awaitable<R> call) {
  R result = co_await std::move(call);
  co_return result.err;
}

TEST_F(Operations, EachCallSendsItsRequestLineAndOnlyTheAuthorization) {
  using ids = std::vector<std::string>;
  // Escaping depends on where a value goes: a space becomes %20 in a path segment but + in the
  // query. Mixing up the two would change the ID or the word that the catalog reads.
  const WireCase cases[] = {
      {"computing by id",
       [](APIClient& c) {
         // The slash is escaped, so the ID stays a single path segment; a bare a/b would name
         // another path.
         return error_of(c.ComputingApi.ComputingControllerGetComputingByID(Background(), "a/b"));
       },
       "GET /v1/computing/a%2Fb HTTP/1.1"},
      {"id with ? and #",
       [](APIClient& c) {
         // Left bare, ? would start a query and # a fragment, and the catalog would be asked for x
         // alone.
         return error_of(c.ComputingApi.ComputingControllerGetComputingByID(Background(), "x?y#z"));
       },
       "GET /v1/computing/x%3Fy%23z HTTP/1.1"},
      {"computing multi",
       [](APIClient& c) {
         // The list is written as [a1 b2], with spaces between the IDs, and then escaped as one
         // segment.
         return error_of(c.ComputingApi.ComputingControllerGetMultipleComputingByIDs(
             Background(), ids{"a1", "b2"}));
       },
       "GET /v1/computing/multi/%5Ba1%20b2%5D HTTP/1.1"},
      {"data by id",
       [](APIClient& c) {
         return error_of(c.DataApi.DataControllerGetDataByID(Background(), "d1"));
       },
       "GET /v1/data/d1 HTTP/1.1"},
      {"data multi",
       [](APIClient& c) {
         return error_of(c.DataApi.DataControllerGetMultipleDataByIDs(Background(), ids{"a1"}));
       },
       "GET /v1/data/multi/%5Ba1%5D HTTP/1.1"},
      {"datacenter multi",
       [](APIClient& c) {
         // An empty list is still sent, as the two brackets alone; leaving out such calls is up to
         // the caller.
         return error_of(
             c.DatacenterApi.DatacenterControllerGetMultipleDatacentersByIDs(Background(), ids{}));
       },
       "GET /v1/datacenter/multi/%5B%5D HTTP/1.1"},
      {"datacenter one",
       [](APIClient& c) {
         return error_of(
             c.DatacenterApi.DatacenterControllerGetOneDatacenter(Background(), "dc 1"));
       },
       "GET /v1/datacenter/dc%201 HTTP/1.1"},
      {"search",
       [](APIClient& c) {
         return error_of(c.SearchApi.SearchControllerSearchByWord(Background(), "big data"));
       },
       "GET /v1/search/byWord?word=big+data HTTP/1.1"},
      {"search empty",
       [](APIClient& c) {
         return error_of(c.SearchApi.SearchControllerSearchByWord(Background(), ""));
       },
       "GET /v1/search/byWord?word= HTTP/1.1"},
      {"search & +",
       [](APIClient& c) {
         // A plus sign in the word must go out as %2B, as a bare + in the query stands for a
         // space; a bare & would end the word after a.
         return error_of(c.SearchApi.SearchControllerSearchByWord(Background(), "a&b+c"));
       },
       "GET /v1/search/byWord?word=a%26b%2Bc HTTP/1.1"},
      {"storage",
       [](APIClient& c) {
         // Letters, digits and the four marks ~ . _ - pass through a path segment unescaped.
         return error_of(c.StorageApi.StorageControllerGet(Background(), "s~1.x_y-z"));
       },
       "GET /v1/storage/s~1.x_y-z HTTP/1.1"},
      {"storage multi",
       [](APIClient& c) {
         return error_of(
             c.StorageApi.StorageControllerGetMultipleStoragesByIDs(Background(), ids{"s1", "s2"}));
       },
       "GET /v1/storage/multi/%5Bs1%20s2%5D HTTP/1.1"},
      {"add to workspace",
       [](APIClient& c) {
         // Both arguments travel in the query even though this is a POST, and the body stays
         // empty.
         return error_of(c.WorkspaceApi.WorkspaceControllerAddModelToWorkspace(Background(), "id 1",
                                                                               "storage"));
       },
       "POST /v1/workspace/?id=id+1&rtype=storage HTTP/1.1"},
      {"workspace",
       [](APIClient& c) {
         return error_of(c.WorkspaceApi.WorkspaceControllerGetWorkspace(Background()));
       },
       "GET /v1/workspace/list HTTP/1.1"},
  };
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  // JSON null decodes without error into single records as well as lists, so this one answer
  // serves every row.
  server.answer({200, "null"});
  for (const WireCase& c : cases) {
    // The answer is scripted once, so recorded calls pile up over the loop. Each row is judged by
    // the growth, which must be exactly one: a retry or a second request would show.
    const std::size_t before = server.calls().size();
    const Error err = run(c.call(*api));
    EXPECT_FALSE(err) << c.name << ": " << err.Error();
    const std::vector<catalog_call> calls = server.calls();
    // Fatal, since the newest call is read next and would belong to an earlier row, or not exist,
    // if this one had sent nothing.
    ASSERT_EQ(calls.size(), before + 1) << c.name;
    const catalog_call& r = calls.back();
    EXPECT_EQ(r.request_line, c.request_line) << c.name;
    const bool post = r.request_line.starts_with("POST");
    // No User-Agent, no Accept, no Content-Type: only these lines.
    std::vector<std::pair<std::string, std::string>> expect = {{"Host", host}};
    // The place matters as well as the value: the header lists are compared item by item, so the
    // length has to stand between Host and Authorization.
    if (post) expect.emplace_back("Content-Length", "0");
    expect.emplace_back("Authorization", token);
    EXPECT_EQ(r.headers, expect) << c.name;
    EXPECT_EQ(r.body, "") << c.name;
  }
}

// An empty token does not drop the header. values returns one empty string here, where a missing
// header would give an empty list.
TEST_F(Operations, AnEmptyTokenGoesOutAsAnEmptyAuthorization) {
  api->cfg->DefaultHeader["authorization"] = "";
  server.answer({200, "{}"});
  EXPECT_FALSE(run(api->WorkspaceApi.WorkspaceControllerGetWorkspace(Background())).err);
  EXPECT_EQ(only_request().values("Authorization"), std::vector<std::string>{""});
}

// Both credentials are sent: first the one from the context, with "Bearer " added, then the
// configured token as it is. Neither replaces the other.
TEST_F(Operations, AContextAccessTokenAddsASecondAuthorization) {
  server.answer({200, "{}"});
  const Context ctx = Background().WithValue(ContextAccessToken, std::string("ctx-token"));
  EXPECT_FALSE(run(api->DataApi.DataControllerGetDataByID(ctx, "d")).err);
  EXPECT_EQ(only_request().values("Authorization"),
            (std::vector<std::string>{"Bearer ctx-token", token}));
}

// The line break in the value would end the header early and turn the rest into a header of its
// own. The whole request is given up before it reaches the server, so there is no response either.
TEST_F(Operations, ACredentialThatWouldSplitTheHeaderIsNotSent) {
  api->cfg->DefaultHeader["authorization"] = "tok\r\nX-Injected: 1";
  server.answer({200, "{}"});
  const auto result = run(api->DataApi.DataControllerGetDataByID(Background(), "d"));
  ASSERT_TRUE(result.err);
  EXPECT_NE(result.err.Error().find("invalid header field value for \"Authorization\""),
            std::string::npos);
  EXPECT_EQ(result.err.Error().find("tok"), std::string::npos);  // the credential is not repeated
  EXPECT_FALSE(result.response);
  EXPECT_TRUE(server.calls().empty());
}

// The answer mixes cases that must all decode: a null list becomes an empty one, the storage key
// id fills ID just as a key ID would, and the charset after the media type does not get in the
// way.
TEST_F(Operations, SuccessDecodesTheAnswer) {
  server.answer({200,
                 R"({"computing": [{"ID": "c1", "name": "Solver"}], "data": null,
                     "storage": [{"id": "s1", "bookingPrice": 5}]})",
                 "application/json; charset=utf-8"});
  const Result<ModelsSearchResult> r =
      run(api->SearchApi.SearchControllerSearchByWord(Background(), "x"));
  ASSERT_FALSE(r.err) << r.err.Error();
  ASSERT_TRUE(r.response);
  EXPECT_EQ(r.response->status, 200u);
  ASSERT_EQ(r.value.Computing.size(), 1u);
  EXPECT_EQ(r.value.Computing[0].Name, "Solver");
  EXPECT_TRUE(r.value.Data.empty());
  ASSERT_EQ(r.value.Storage.size(), 1u);
  EXPECT_EQ(r.value.Storage[0].ID, "s1");
  EXPECT_EQ(r.value.Storage[0].BookingPrice, 5);
}

// The content type picks the decoder. The name of the root element does not matter, and the text
// 10 is turned into a number.
TEST_F(Operations, XmlAnswersAreReadAsXml) {
  server.answer({200, "<r><ID>s1</ID><Size>10</Size></r>", "application/xml"});
  const Result<ModelsStorageModel> r =
      run(api->StorageApi.StorageControllerGet(Background(), "s1"));
  ASSERT_FALSE(r.err) << r.err.Error();
  EXPECT_EQ(r.value.ID, "s1");
  EXPECT_EQ(r.value.Size, 10);
}

// On an error status the body is kept as raw text and the record stays at its defaults. The
// response is set along with the error, so a caller can still read the status.
TEST_F(Operations, AnErrorStatusIsAGenericSwaggerError) {
  server.answer({404, "no such resource", "text/plain"});
  const Result<ModelsComputingModel> r =
      run(api->ComputingApi.ComputingControllerGetComputingByID(Background(), "c9"));
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err.Error(), "404 Not Found");
  ASSERT_NE(r.err.swagger(), nullptr);
  EXPECT_EQ(r.err.swagger()->Error(), "404 Not Found");
  EXPECT_EQ(r.err.swagger()->Body(), "no such resource");
  EXPECT_EQ(r.err.swagger()->StatusCode(), 404u);
  EXPECT_FALSE(r.err.swagger()->Model().has_value());
  ASSERT_TRUE(r.response);
  EXPECT_EQ(r.response->status, 404u);
  EXPECT_EQ(r.value.ID, "");
}

// The body would decode into a record with ID x, but the status is judged first, so the value
// stays empty.
TEST_F(Operations, A3xxThatReachesTheCallIsAnError) {
  server.answer({300, R"({"ID": "x"})"});
  const Result<ModelsDataModel> r = run(api->DataApi.DataControllerGetDataByID(Background(), "d"));
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err.Error(), "300 Multiple Choices");
  EXPECT_EQ(r.value.ID, "");
}

// Status 204 passes as a success, and the failure comes only when a decoder has to be chosen
// without a content type. That is why a response is present but swagger() is null.
TEST_F(Operations, NoContentWithoutTypeIsAnUndefinedResponseType) {
  server.answer(test_support::raw_reply("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"));
  const Result<ModelsDatacenterModel> r =
      run(api->DatacenterApi.DatacenterControllerGetOneDatacenter(Background(), "d"));
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err.Error(), "undefined response type");
  EXPECT_EQ(r.err.swagger(), nullptr);
  ASSERT_TRUE(r.response);
  EXPECT_EQ(r.response->status, 204u);
}

// This operation decodes nothing, so an empty answer without a content type is fine here, while it
// would fail the reading operations.
TEST_F(Operations, AddingToTheWorkspaceSucceedsOnAnyStatusBelow300) {
  server.answer({201, "", ""});
  const Response added =
      run(api->WorkspaceApi.WorkspaceControllerAddModelToWorkspace(Background(), "s1", "storage"));
  EXPECT_FALSE(added.err) << added.err.Error();
  ASSERT_TRUE(added.response);
  EXPECT_EQ(added.response->status, 201u);

  server.answer({500, "boom", "text/plain"});
  const Response failed =
      run(api->WorkspaceApi.WorkspaceControllerAddModelToWorkspace(Background(), "s1", "storage"));
  ASSERT_TRUE(failed.err);
  EXPECT_EQ(failed.err.Error(), "500 Internal Server Error");
  ASSERT_NE(failed.err.swagger(), nullptr);
  EXPECT_EQ(failed.err.swagger()->Body(), "boom");
}

// Fields such as cpu, gpu, hosts and ram must not make the decoding fail, nor must a price of
// 3000000000, which is above 2147483647, the largest signed 32-bit value. The second record shows
// that most fields may be absent.
TEST_F(Operations, DatacentersThroughTheMultiCallAreComputingRecords) {
  server.answer({200, R"([
      {"ID": "d1", "name": "North", "logo": "n.png", "description": "Long",
       "short_description": "Short", "owner": "Org", "type": "datacenter", "acronym": "N",
       "bookingPrice": 3000000000,
       "cpu": {"cores": 64}, "gpu": [{"model": "A100"}], "hosts": ["h1"], "ram": {"size": 512}},
      {"ID": "d2", "name": "South"}])"});
  const Result<std::vector<ModelsComputingModel>> r =
      run(api->DatacenterApi.DatacenterControllerGetMultipleDatacentersByIDs(Background(),
                                                                             {"d1", "d2"}));
  ASSERT_FALSE(r.err) << r.err.Error();
  ASSERT_EQ(r.value.size(), 2u);
  const ModelsComputingModel& d1 = r.value[0];
  EXPECT_EQ(d1.ID, "d1");
  EXPECT_EQ(d1.Name, "North");
  EXPECT_EQ(d1.Logo, "n.png");
  EXPECT_EQ(d1.Description, "Long");
  EXPECT_EQ(d1.ShortDescription, "Short");
  EXPECT_EQ(d1.Owner, "Org");
  EXPECT_EQ(d1.Type_, "datacenter");
  EXPECT_EQ(r.value[1].Name, "South");
}

// The wrong type of referenceID is reported, yet decoding goes on: user_id comes after it and is
// still filled. A caller therefore gets an error and a partly filled value together, and has to
// check err before relying on the value.
TEST_F(Operations, ADecodeFailureKeepsWhatWasFilled) {
  server.answer({200, R"({"Workflows": {"data": {"referenceID": "oops"}}, "user_id": "u1"})"});
  const Result<ModelsWorkspace> r =
      run(api->WorkspaceApi.WorkspaceControllerGetWorkspace(Background()));
  ASSERT_TRUE(r.err);
  EXPECT_EQ(r.err.swagger(), nullptr);
  EXPECT_EQ(r.value.UserId, "u1");
  ASSERT_TRUE(r.value.Workflows);
  EXPECT_TRUE(r.value.Workflows->Data);
  ASSERT_TRUE(r.response);
}

// The port has no listener, so the connection itself fails. With no answer there is neither a
// response nor a status error to look at.
TEST_F(Operations, ARefusedConnectionIsTheClientsError) {
  api->cfg->BasePath = "http://127.0.0.1:" + std::to_string(test_support::closed_port()) + "/v1";
  const Result<ModelsSearchResult> r =
      run(api->SearchApi.SearchControllerSearchByWord(Background(), "x"));
  ASSERT_TRUE(r.err);
  EXPECT_NE(r.err.Error().find("refused"), std::string::npos) << r.err.Error();
  EXPECT_EQ(r.err.swagger(), nullptr);
  EXPECT_FALSE(r.response);
}

// A caller tells "the catalog holds no such record" from every other failure by the error's
// kind, whatever its text.
TEST_F(Operations, EachFailureHasItsKind) {
  struct Case {
    const char* name;
    std::optional<test_support::catalog_reply> reply;  // none: nothing listens
    ErrorKind kind;
  };
  // The status decides before the body does: a 404 stays NotFound even with a readable record, and
  // 410 counts as an ordinary status error. BadAnswer needs a complete 200 whose body cannot be
  // decoded. An answer that breaks off, here 5 of 50 announced bytes, counts as Unreachable.
  const Case cases[] = {
      {"200 with a record", test_support::catalog_reply{200, R"({"ID": "d1"})"}, ErrorKind::None},
      {"404", test_support::catalog_reply{404, "no such resource", "text/plain"},
       ErrorKind::NotFound},
      {"404 with a JSON body", test_support::catalog_reply{404, R"({"ID": "d1"})"},
       ErrorKind::NotFound},
      {"410", test_support::catalog_reply{410, "gone", "text/plain"}, ErrorKind::Status},
      {"403", test_support::catalog_reply{403, "", ""}, ErrorKind::Status},
      {"500", test_support::catalog_reply{500, "boom", "text/plain"}, ErrorKind::Status},
      {"503", test_support::catalog_reply{503, "", ""}, ErrorKind::Status},
      {"300", test_support::catalog_reply{300, R"({"ID": "d1"})"}, ErrorKind::Status},
      {"bad JSON", test_support::catalog_reply{200, R"({"ID": )"}, ErrorKind::BadAnswer},
      {"a field of the wrong type", test_support::catalog_reply{200, R"({"ID": 7})"},
       ErrorKind::BadAnswer},
      {"bad XML", test_support::catalog_reply{200, "<r><ID>", "application/xml"},
       ErrorKind::BadAnswer},
      {"no content type", test_support::catalog_reply{200, R"({"ID": "d1"})", ""},
       ErrorKind::BadAnswer},
      {"no HTTP answer", test_support::raw_reply("garbage\r\n\r\n"), ErrorKind::Unreachable},
      {"an answer cut short",
       test_support::raw_reply("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"ID\""),
       ErrorKind::Unreachable},
      {"nothing listens", std::nullopt, ErrorKind::Unreachable},
  };
  // Saved because the loop overwrites the base path. Each row sets it again, so the rows can stand
  // in any order.
  const std::string listening = api->cfg->BasePath;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api->cfg->BasePath =
        c.reply ? listening
                : "http://127.0.0.1:" + std::to_string(test_support::closed_port()) + "/v1";
    if (c.reply) server.answer(*c.reply);
    const Result<ModelsDataModel> one =
        run(api->DataApi.DataControllerGetDataByID(Background(), "d1"));
    EXPECT_EQ(one.err.Kind(), c.kind) << one.err.Error();
    EXPECT_EQ(bool(one.err), c.kind != ErrorKind::None);
    EXPECT_EQ(one.err.NotFound(), c.kind == ErrorKind::NotFound);
    // Of the failures, only the status ones carry the answer's status and body.
    const bool status = c.kind == ErrorKind::NotFound || c.kind == ErrorKind::Status;
    EXPECT_EQ(one.err.swagger() != nullptr, status);
    if (status) {
      // The response may be read here only because a status error comes with one; the Unreachable
      // rows have none.
      EXPECT_EQ(one.err.swagger()->StatusCode(), one.response->status);
    }
    // The call that decodes nothing tells the same kinds apart, and takes any body.
    const Response added =
        run(api->WorkspaceApi.WorkspaceControllerAddModelToWorkspace(Background(), "d1", "data"));
    // The BadAnswer rows all have status 200, and this call never looks at the body, so for it
    // they are successes. The Unreachable rows stay failures, as even this call needs a complete
    // HTTP answer.
    const ErrorKind as_add = c.kind == ErrorKind::BadAnswer ? ErrorKind::None : c.kind;
    EXPECT_EQ(added.err.Kind(), as_add) << added.err.Error();
  }
}

TEST_F(Operations, TheSharedSearchTellsTheSameKindsApart) {
  struct Case {
    test_support::catalog_reply reply;
    ErrorKind kind;
  };
  // The first two rows differ in where decoding fails: broken JSON, then sound JSON whose ID is a
  // number. Both must give the same kind.
  const Case cases[] = {{{200, R"({"data": [)"}, ErrorKind::BadAnswer},
                        {{200, R"({"data": [{"ID": 7}]})"}, ErrorKind::BadAnswer},
                        {{404, ""}, ErrorKind::NotFound},
                        {{502, ""}, ErrorKind::Status},
                        {{200, R"({"data": [{"ID": "d1"}]})"}, ErrorKind::None}};
  for (const Case& c : cases) {
    server.answer(c.reply);
    // Made anew for each row because all rows search for the same word, x; one store shared by the
    // loop could let an earlier answer stand in for the scripted one.
    recent_answers<ModelsSearchResult> recent;  // none kept: each answer is decoded
    const auto r = run(api->SearchApi.SharedSearchByWord(Background(), "x", recent));
    EXPECT_EQ(r.err.Kind(), c.kind) << c.reply.body << ": " << r.err.Error();
  }
}

// The space in the base path would split the request line, whose parts are separated by spaces.
// The kind is InvalidRequest and not Unreachable, as the server is listening but is never asked.
TEST_F(Operations, ARequestThatCannotBeBuiltIsNotSent) {
  api->cfg->BasePath = "http://127.0.0.1:" + std::to_string(server.port()) + "/v1 bad";
  const Result<ModelsDataModel> r = run(api->DataApi.DataControllerGetDataByID(Background(), "d1"));
  EXPECT_EQ(r.err.Kind(), ErrorKind::InvalidRequest) << r.err.Error();
  EXPECT_FALSE(r.response);
  EXPECT_TRUE(server.calls().empty());
}

}  // namespace
}  // namespace swagger
