#pragma once
// A list of C++ listeners of one widget event. Listeners run in the order added; one may
// add or remove listeners (or hide the widget) while the event runs.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace skirmish::ui {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns an id for removeListener; ids are never 0.
  std::uint64_t addListener(Listener listener) {
    listeners_.push_back({++lastId_, std::move(listener)});
    return lastId_;
  }
  void removeListener(std::uint64_t id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void removeAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }

  // Runs a snapshot of the listeners (copied: events come from players, not every frame).
  void invoke(Args... args) const {
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& e : snapshot) e.listener(args...);
  }

 private:
  struct Entry {
    std::uint64_t id;
    Listener listener;
  };
  std::vector<Entry> listeners_;
  std::uint64_t lastId_ = 0;
};

}  // namespace skirmish::ui
