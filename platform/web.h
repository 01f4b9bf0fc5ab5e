#pragma once
// Web access: a download with a time-out (the sign-in's connectivity probe), and opening
// an address in the browser.
//
//   auto& web = world.addSystem(std::make_unique<WebAccess>(world));
//   web.probe([&](const DownloadResult& r) { connected = r.ok() && !r.body.empty(); });
//
// Downloads run on a thread of their own; the result arrives on the world's thread at
// the start of a later frame, never inside the call. The probe downloads the address of
// the `probeAddress` setting; by default that is the backend's own health check, which
// the world's backend client (an embedded one needs no network) answers in process, so
// the default set-up works without internet.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/engine/world.h"

namespace skirmish {

// Asks the world's BackendClient (platform/backend.h) instead of the network.
inline constexpr std::string_view kBackendHealthAddress = "backend:health";

struct DownloadResult {
  int status = 0;     // HTTP status; 0 when no answer came
  std::string body;   // what arrived (at most `maxBytes`)
  std::string error;  // empty on success: "timed out after 2 s", "connection refused", ...
  bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

struct WebSettings {
  std::string probeAddress = std::string(kBackendHealthAddress);
  double timeoutSeconds = 10.0;    // whole download, real seconds
  std::size_t maxBytes = 1 << 20;  // a longer body fails the download
  bool headless = true;            // record opened addresses instead of starting a browser
};

class WebAccess final : public WorldSystem {
 public:
  std::string_view timingName() const override { return "web"; }
  // Borrows the world, which owns this as a system.
  explicit WebAccess(World& world, WebSettings settings = {});
  // Stops running downloads and waits for their threads; their results are dropped.
  ~WebAccess() override;
  WebAccess(const WebAccess&) = delete;
  WebAccess& operator=(const WebAccess&) = delete;

  // GETs an http:// or https:// address (redirects followed), or kBackendHealthAddress.
  // Other addresses fail (in the result, a frame later). `timeoutSeconds` <= 0 uses the
  // setting.
  void download(std::string address, std::function<void(const DownloadResult&)> done, double timeoutSeconds = 0.0);
  // A download of the probe address. The caller decides: finished with more than 0 bytes
  // means connected.
  void probe(std::function<void(const DownloadResult&)> done);

  // Opens an http:// or https:// address in the browser (headless: only recorded).
  // Other schemes and malformed addresses are refused and not recorded.
  Status openUrl(std::string_view address);
  const std::vector<std::string>& openedUrls() const { return opened_; }

  const WebSettings& settings() const { return settings_; }

 private:
  struct Download;
  DownloadResult backendHealth() const;
  void reapFinished();

  World& world_;
  WebSettings settings_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // results of a gone WebAccess are dropped
  std::vector<std::shared_ptr<Download>> downloads_;
  std::vector<std::string> opened_;
};

}  // namespace skirmish
