// The updater's whole road against a local HTTPS server whose certificate
// authority is made at test time.
#include "shell/updater/https_service.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "shell/json.h"
#include "shell/updater/https_get.h"
#include "support/minisign_fixture.h"
#include "support/temp_dir.h"

namespace tavro::shell::updater {
namespace {

namespace fs = std::filesystem;
using testing::read_all;
using testing::run_quiet;
using testing::write_all;

// A test CA, a server certificate for 127.0.0.1 and a second, untrusted CA.
void make_certificates(const fs::path& dir) {
  // The opening quote is closed by each use after the file name, as in d + "ca.key'", so the shell
  // takes a path with spaces as one word.
  const std::string d = "'" + dir.string() + "/";
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
  run_quiet("openssl req -x509" + ec + "-keyout " + d + "ca.key' -out " + d +
            "ca.pem' -days 2 -subj /CN=TestCA");
  run_quiet("openssl req -x509" + ec + "-keyout " + d + "other.key' -out " + d +
            "other.pem' -days 2 -subj /CN=OtherCA");
  // Without -x509 this makes only a signing request; the certificate itself is issued below by the
  // test CA.
  run_quiet("openssl req" + ec + "-keyout " + d + "server.key' -out " + d +
            "server.csr' -subj /CN=127.0.0.1");
  // The address goes into subjectAltName because clients match an IP address against that field.
  write_all(dir / "ext", "subjectAltName=IP:127.0.0.1\n");
  run_quiet("openssl x509 -req -in " + d + "server.csr' -CA " + d + "ca.pem' -CAkey " + d +
            "ca.key' -CAcreateserial -out " + d + "server.pem' -days 2 -extfile " + d + "ext'");
}

// Every test gets its own directory, certificates, signing key, signed package and server process.
// The server is started with that directory as an argument, so files written there by a test can
// be requested from it.
class Road : public ::testing::Test {
 protected:
  void SetUp() override {
    make_certificates(dir.path());
    key = testing::make_minisign_key(dir.path(), "release");
    package = std::string(20000, 'x') + "new executable";
    write_all(dir.path() / "package", package);
    signature = testing::minisign_sign(key, dir.path() / "package");
    // The server's standard output goes through this pipe, which is how the test learns the port.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    server = ::fork();
    if (server == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::execlp("python3", "python3", TAVRO_SOURCE_DIR "/tests/support/https_server.py",
               (dir.path() / "server.pem").c_str(), (dir.path() / "server.key").c_str(),
               dir.path().c_str(), nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    // The port, up to its line end.
    std::string port;
    // Zero also covers a server that dies early: the parent has closed its own write end, so read
    // then returns 0 and the loop ends instead of waiting forever.
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') port.push_back(c);
    ::close(out[0]);
    ASSERT_FALSE(port.empty()) << "the test server did not start";
    base = "https://127.0.0.1:" + port + "/";
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed, and server may still be -1. kill with -1 would signal
    // every process the user may signal. The waitpid reaps the child so that none is left behind.
    if (server > 0) {
      ::kill(server, SIGTERM);
      ::waitpid(server, nullptr, 0);
    }
  }

  // The signature is that of the real package whatever url is given, so a test can vary version
  // and address alone.
  void manifest(const std::string& version, const std::string& url) {
    tavro::Json m = {{"version", version},
                     {"notes", "Fixes"},
                     {"pub_date", "2026-12-01T00:00:00Z"},
                     {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}}}}};
    write_all(dir.path() / "latest.json", m.dump());
  }
  // The defaults give a service that trusts the test CA and has the normal size limit; tests
  // override one or the other to provoke a refusal.
  std::shared_ptr<Service> service(const std::string& endpoint, std::string ca = "ca.pem",
                                   std::uint64_t cap = kMaxPackageBytes) {
    return make_https_service({{endpoint, key.public_file}, (dir.path() / ca).string(), cap});
  }
  std::string requests() { return read_all(dir.path() / "requests.log"); }

  testing::TempDir dir;
  testing::MinisignKey key;
  std::string package, signature, base;
  pid_t server = -1;
};

TEST_F(Road, FindsDownloadsVerifiesAndInstallsANewerRelease) {
  manifest("0.9.0", base + "package");
  auto s = service(base + "latest.json");
  auto release = s->check("0.8.0");
  ASSERT_TRUE(release.has_value()) << release.error();
  ASSERT_TRUE(release->has_value());
  EXPECT_EQ((*release)->version, "0.9.0");
  EXPECT_EQ((*release)->notes, "Fixes");
  // Each entry pairs the running sum of bytes with the total reported for that chunk.
  std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> chunks;
  std::uint64_t sum = 0;
  auto bytes = s->download(**release, [&](std::uint64_t n, std::optional<std::uint64_t> total) {
    sum += n;
    chunks.emplace_back(sum, total);
  });
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  EXPECT_EQ(*bytes, package);
  ASSERT_FALSE(chunks.empty());
  // Every chunk must report the full package size, and the strictly growing sum shows that no
  // chunk was empty.
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].second, std::optional<std::uint64_t>(package.size()));
    if (i > 0) {
      EXPECT_GT(chunks[i].first, chunks[i - 1].first);
    }
  }
  EXPECT_EQ(chunks.back().first, package.size());
  ASSERT_TRUE(s->verify(**release, *bytes).has_value());

  const auto exe = dir.path() / "bin" / "tavro";
  fs::create_directories(exe.parent_path());
  // An existing file is put in place first, so the installation has to replace it and not merely
  // create it.
  write_all(exe, "old");
  ASSERT_TRUE(s->install({**release, *bytes}, exe).has_value());
  EXPECT_EQ(read_all(exe), package);
  struct stat st {};
  ASSERT_EQ(::stat(exe.c_str(), &st), 0);
  // The mask drops the file type and keeps the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  // A single entry means the temporary file is gone and only the executable remains.
  EXPECT_EQ(std::distance(fs::directory_iterator(exe.parent_path()), fs::directory_iterator()), 1);

  // A tampered package is refused by the installation too.
  write_all(exe, "old");
  EXPECT_FALSE(s->install({**release, *bytes + "!"}, exe).has_value());
  EXPECT_EQ(read_all(exe), "old");
}

TEST_F(Road, NoUpdateMakesNoPackageRequest) {
  manifest("0.8.0", base + "package");
  // The same version, an older release than the running one, and an endpoint expected to answer
  // without content: all three must end as success with no release.
  for (const auto& [endpoint, version] : {std::pair{base + "latest.json", "0.8.0"},
                                          {base + "latest.json", "0.9.0"},
                                          {base + "nocontent", "0.8.0"}}) {
    auto release = service(endpoint)->check(version);
    ASSERT_TRUE(release.has_value()) << release.error();
    EXPECT_FALSE(release->has_value()) << endpoint << " " << version;
  }
  EXPECT_EQ(requests().find("/package"), std::string::npos);
  // An empty endpoint asks nothing at all.
  const auto before = requests();
  // The request log is compared before and after, since the earlier cases have already filled it.
  auto none = service("")->check("0.1.0");
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
  EXPECT_EQ(requests(), before);
}

TEST_F(Road, RefusesWhatIsNotSafe) {
  // A case with error text demands exactly that text. The untrusted certificate leaves it empty,
  // so only the failure itself is checked there. The oversized case caps a package of 20014 bytes
  // at 1000.
  struct Case {
    const char* name;
    std::string url;
    std::string ca;
    std::uint64_t cap;
    std::string error;  // empty: any error
  } cases[] = {
      {"missing", base + "absent", "ca.pem", kMaxPackageBytes,
       "`Download request failed with status: 404 Not Found`"},
      {"plain http", "http://127.0.0.1:1/package", "ca.pem", kMaxPackageBytes,
       "Unsupported protocol"},
      {"redirect to http", base + "to-http/package", "ca.pem", kMaxPackageBytes,
       "Unsupported protocol"},
      {"untrusted certificate", base + "package", "other.pem", kMaxPackageBytes, ""},
      {"oversized", base + "package", "ca.pem", 1000, "The update package is larger than allowed"},
  };
  for (const auto& c : cases) {
    // The release is built by hand and check is not called, so a refusal can come only from
    // download.
    Release release{"0.9.0", "", "", c.url, signature, {}, false};
    auto bytes = service(base + "latest.json", c.ca, c.cap)->download(release, {});
    ASSERT_FALSE(bytes.has_value()) << c.name;
    if (!c.error.empty()) {
      EXPECT_EQ(bytes.error(), c.error) << c.name;
    }
  }
}

TEST_F(Road, WithoutALengthTheTotalIsNull) {
  Release release{"0.9.0", "", "", base + "nolength/package", signature, {}, false};
  std::uint64_t sum = 0;
  bool any_total = false;
  // The empty endpoint does no harm here, because download reads the address from the release.
  auto bytes = service("")->download(release, [&](std::uint64_t n, std::optional<std::uint64_t> t) {
    sum += n;
    // Gathers over all chunks, so a single reported total would fail the test.
    any_total |= t.has_value();
  });
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  // The byte count must still be complete when the size is not known beforehand.
  EXPECT_EQ(sum, package.size());
  EXPECT_FALSE(any_total);
}

TEST(Manifest, ReadsBothFormsAndTheContentLength) {
  // This form has no "version" and no "platforms", so the version falls back to "name", and url
  // and signature are read from the top level.
  auto top = read_manifest(R"({"name":"1.0.0","url":"https://a/p","signature":"s"})");
  ASSERT_TRUE(top.has_value());
  EXPECT_EQ(top->version, "1.0.0");
  // A manifest with packages for other platforms only is an error, not a missing update.
  EXPECT_FALSE(read_manifest(R"({"version":"1.0.0","platforms":{"windows-x86_64":{}}})"));
  // Valid JSON, but an array where an object is required.
  EXPECT_FALSE(read_manifest("[]"));
  EXPECT_EQ(read_content_length("+12"), 12u);
  EXPECT_EQ(read_content_length("12a"), std::nullopt);
  EXPECT_EQ(read_content_length(""), std::nullopt);
  // Twenty nines exceed the largest 64-bit value, 18446744073709551615, so the result is empty and
  // not a wrapped number.
  EXPECT_EQ(read_content_length("99999999999999999999"), std::nullopt);
}

}  // namespace
}  // namespace tavro::shell::updater
