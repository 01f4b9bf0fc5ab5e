/*
 * Runs ads against the world's clock: placements load for a set time, show for a set time and end
 * with a result taken from the settings. show and refuse only queue events; deliver moves the
 * timers on, queues what has come due and passes the batch to tell, which calls the listeners. A
 * placement becomes ready in deliver, gives that up in show, and starts loading again once its
 * showing has ended.
 */
#include <algorithm>

#include "platform/ads.h"

namespace skirmish {

std::string_view adResultName(AdResult result) {
  switch (result) {
    case AdResult::Failed:
      return "Failed";
    case AdResult::Skipped:
      return "Skipped";
    case AdResult::Finished:
      return "Finished";
  }
  return "Failed";
}

AdsService::AdsService(World& world, AdsSettings settings) : world_(world), settings_(std::move(settings)) {
  placements_.push_back({std::string(kInterstitialPlacement)});
  placements_.push_back({std::string(kRewardedPlacement)});
}

void AdsService::removeListener(const Component& listener) {
  // Destroyed components are swept out in the same pass, so one call may shorten the list by more
  // than one entry.
  std::erase_if(listeners_, [&](const Ref<Component>& r) { return r.get() == &listener || r.destroyed(); });
}

void AdsService::initialize(std::string gameId, bool testMode) {
  gameId_ = std::move(gameId);
  testMode_ = testMode;
  // A repeated call still replaces the game id and test mode above, but does not restart the load
  // timers.
  if (initialized_) return;
  initialized_ = true;
  for (Placement& p : placements_) p.readyAt = now() + settings_.loadSeconds;
  world_.log().info("ads: initialised {}{}", gameId_, testMode_ ? " in test mode" : "");
}

AdsService::Placement* AdsService::find(std::string_view placement) {
  auto it =
      std::find_if(placements_.begin(), placements_.end(), [&](const Placement& p) { return p.name == placement; });
  // The pointer goes into placements_, so it holds only until that vector grows or shrinks.
  return it == placements_.end() ? nullptr : &*it;
}

const AdsService::Placement* AdsService::find(std::string_view placement) const {
  return const_cast<AdsService*>(this)->find(placement);
}

double AdsService::now() const { return world_.time().unscaledTime; }

bool AdsService::isReady(std::string_view placement) const {
  const Placement* p = find(placement);
  return initialized_ && p != nullptr && p->ready && !showing();
}

void AdsService::refuse(std::string_view placement, std::string message) {
  // A refused show still ends in a Finish event, so a caller waiting for the end of its ad is
  // released; the reason comes first.
  pending_.push_back({Event::Kind::Error, std::move(message)});
  pending_.push_back({Event::Kind::Finish, std::string(placement), AdResult::Failed});
}

void AdsService::show(std::string_view placement) {
  Placement* p = find(placement);
  if (!initialized_) return refuse(placement, "ads are not initialised");
  if (p == nullptr) return refuse(placement, "no placement \"" + std::string(placement) + "\"");
  if (showing()) return refuse(placement, "another ad is showing");
  if (!p->ready) return refuse(placement, "placement \"" + p->name + "\" is not ready");
  p->ready = false;
  showingPlacement_ = p->name;
  showEndsAt_ = now() + settings_.showSeconds;
  pending_.push_back({Event::Kind::Start, p->name});
}

void AdsService::deliver() {
  const double t = now();
  if (showing() && t >= showEndsAt_) {
    const auto it = settings_.resultByPlacement.find(showingPlacement_);
    const AdResult result = it != settings_.resultByPlacement.end() ? it->second : settings_.result;
    pending_.push_back({Event::Kind::Finish, showingPlacement_, result});
    // Loading counts from the frame that noticed the end: with showEndsAt_ 30, a frame at 30.5 and
    // loadSeconds 2, the placement is due at 32.5.
    if (Placement* p = find(showingPlacement_)) p->readyAt = t + settings_.loadSeconds;
    showingPlacement_.clear();
  }
  if (initialized_ && (settings_.fill || testMode_)) {
    for (Placement& p : placements_) {
      // The name test is needed because a placement on show still has its old readyAt, already
      // past, and would become ready again during its own ad.
      if (!p.ready && p.name != showingPlacement_ && t >= p.readyAt) {
        p.ready = true;
        pending_.push_back({Event::Kind::Ready, p.name});
      }
    }
  }
  // Listeners may show ads or add listeners while they hear; those events wait a frame.
  std::vector<Event> events;
  events.swap(pending_);
  for (const Event& e : events) tell(e);
}

void AdsService::tell(const Event& event) {
  std::erase_if(listeners_, [](const Ref<Component>& r) { return r.destroyed(); });
  // Copied because a listener may add or remove listeners during its call; such a change counts
  // from the next event on.
  const std::vector<Ref<Component>> listeners = listeners_;
  for (const Ref<Component>& ref : listeners) {
    auto* listener = dynamic_cast<AdsListener*>(ref.get());
    if (listener == nullptr) continue;  // destroyed by an earlier listener's call
    switch (event.kind) {
      case Event::Kind::Ready:
        listener->onAdsReady(event.text);
        break;
      case Event::Kind::Error:
        listener->onAdsError(event.text);
        break;
      case Event::Kind::Start:
        listener->onAdsStart(event.text);
        break;
      case Event::Kind::Finish:
        listener->onAdsFinish(event.text, event.result);
        break;
    }
  }
}

}  // namespace skirmish
