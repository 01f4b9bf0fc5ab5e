#pragma once
// A list of C++ listeners of one widget event. Listeners run in the order added; one may
// add or remove listeners (or hide the widget) while the event runs: a listener removed
// then runs no more, one added runs from the next event on. An event costs no allocation
// (a drag's runs every frame); adding does.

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
    (running_ > 0 ? added_ : listeners_).push_back({++lastId_, std::move(listener)});
    return lastId_;
  }
  void removeListener(std::uint64_t id) {
    forget([id](const Entry& e) { return e.id == id; });
  }
  void removeAllListeners() {
    forget([](const Entry&) { return true; });
  }
  std::size_t listenerCount() const {
    std::size_t count = 0;
    for (const Entry& e : listeners_) count += e.id != 0 ? 1 : 0;
    return count + added_.size();
  }

  void invoke(Args... args) const {
    ++running_;
    // By index over a list that does not change size meanwhile: additions wait in added_.
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
      if (listeners_[i].id != 0) listeners_[i].listener(args...);
    }
    if (--running_ == 0) settle();
  }

 private:
  struct Entry {
    std::uint64_t id;  // 0: removed while the event ran
    Listener listener;
  };

  // While the event runs a removed entry stays in place, marked, so the std::function
  // being called is not moved under it.
  template <class Match>
  void forget(Match match) {
    std::erase_if(added_, match);
    if (running_ == 0) {
      std::erase_if(listeners_, match);
      return;
    }
    for (Entry& e : listeners_) {
      if (e.id != 0 && match(e)) e.id = 0;
    }
  }
  void settle() const {
    std::erase_if(listeners_, [](const Entry& e) { return e.id == 0; });
    for (Entry& e : added_) listeners_.push_back(std::move(e));
    added_.clear();
  }

  // Mutable: an event runs from const widgets, and its listeners may change the list.
  mutable std::vector<Entry> listeners_;
  mutable std::vector<Entry> added_;
  mutable int running_ = 0;
  std::uint64_t lastId_ = 0;
};

}  // namespace skirmish::ui
