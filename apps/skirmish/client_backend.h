#pragma once
// Which backend a client world talks to: `--backend URL` (or SKIRMISH_BACKEND) picks the
// server at URL over HTTP, whose health check the connectivity probe then downloads;
// without it the world keeps the embedded backend.

#include <string>

#include "common/result.h"
#include "platform/engine.h"

namespace CLI {
class App;
}

namespace skirmish {

struct BackendChoice {
  std::string url;     // empty: the embedded backend
  std::string caFile;  // https: the CA certificates to check the server's against
};

// The root options `--backend URL` and `--backend-ca FILE`.
void addBackendOptions(CLI::App& root, BackendChoice& choice);
// Gives `world` the HTTP backend client of `choice.url` and a WebAccess whose probe
// downloads the server's /health. Fails, naming the fix, for a malformed address.
Status addHttpBackend(World& world, const BackendChoice& choice);

}  // namespace skirmish
