#include "apps/skirmish/client_backend.h"

#include <CLI/CLI.hpp>

#include "platform/backend/http_backend.h"
#include "platform/web.h"

namespace skirmish {

void addBackendOptions(CLI::App& root, BackendChoice& choice) {
  root.add_option("--backend", choice.url, "the backend server (http:// or https:// URL); default: embedded")
      ->envname("SKIRMISH_BACKEND");
  root.add_option("--backend-ca", choice.caFile, "CA certificates (PEM) that the https:// backend's must chain to")
      ->check(CLI::ExistingFile);
}

Status addHttpBackend(World& world, const BackendChoice& choice) {
  auto backend = HttpBackend::open(world, {.url = choice.url, .caFile = choice.caFile});
  if (!backend) return Status::failure("--backend: " + backend.error());
  // The default probe asks the backend client in process, which would block the frame on
  // the network; the download runs on WebAccess's own thread, bounded by its time-out.
  WebSettings web{.probeAddress = backend.value()->healthAddress()};
  world.addSystem<BackendClient>(std::move(backend).value());
  world.addSystem(std::make_unique<WebAccess>(world, std::move(web)));
  return Status::success();
}

}  // namespace skirmish
