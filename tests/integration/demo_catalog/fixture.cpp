#include "fixture.hpp"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <cstdlib>
#include <fstream>

namespace demo_test {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;

constexpr const char* fixture_json = R"({
  "computing": [
    {"ID": "c-ocean", "name": "Ocean Model", "short_description": "Forecasts currents",
     "description": "A circulation model", "owner": "Blue Lab", "logo": "c.svg",
     "execution_requirements": {"cpus": 4, "ram": 16, "gpus": 1}, "price": 12,
     "repository": {"url": "https://git.example/ocean"}},
    {"ID": "c-genome", "name": "Genome Aligner", "short_description": "Aligns reads",
     "owner": "Helix", "logo": "https://images.example/genome.png"}
  ],
  "data": [
    {"ID": "d-ocean", "name": "Ocean Buoys", "short_description": "Sea DATA from buoys",
     "protocol": ["https"], "logo": "d.svg"},
    {"ID": "a/b", "name": "Slash ID", "description": "An identifier with a slash"}
  ],
  "datacenter": [
    {"ID": "dc-north", "name": "North Hall", "owner": "Blue Lab", "bookingPrice": 3000000000,
     "cpu": {"cores": 64}, "gpu": [{"model": "H100", "memory": 80}], "ram": {"size": 512, "ecc": true}}
  ],
  "storage": [
    {"ID": "s-tape", "name": "Tape Archive", "DCacronym": "NH", "bookingPrice": 10,
     "encryption": true, "size": 100, "redundancy": "2 copies", "throughput": "1 GB/s"}
  ]
})";

}  // namespace

data_dir::data_dir() {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("demo-catalog-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_ / "logos");
  std::ofstream(path_ / "data.json") << fixture_json;
  std::ofstream(path_ / "logos" / "c.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  std::ofstream(path_ / "logos" / "d.svg")
      << "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>";
}

std::filesystem::path shipped_data_file() {
  const char* dir = std::getenv("ZUSCOUT_SOURCE_DIR");
  return (dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path(".")) / "demo" /
         "catalog" / "data.json";
}

data_dir::~data_dir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

http_reply http_call(unsigned short port, const std::string& method, const std::string& target,
                     const header_list& headers, std::chrono::seconds timeout) {
  http_reply out;
  try {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    timeval tv{static_cast<time_t>(timeout.count()), 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    beast::http::request<beast::http::string_body> request(beast::http::string_to_verb(method),
                                                           target, 11);
    request.set(beast::http::field::host, "127.0.0.1");
    for (const auto& [name, value] : headers) request.insert(name, value);
    request.prepare_payload();
    beast::http::write(socket, request);
    beast::flat_buffer buffer;
    beast::http::response<beast::http::string_body> response;
    beast::http::read(socket, buffer, response);
    out.status = response.result_int();
    out.content_type = std::string(response[beast::http::field::content_type]);
    out.etag = std::string(response[beast::http::field::etag]);
    out.body = std::move(response.body());
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  return out;
}

}  // namespace demo_test
