/*
 * Keeps one room's players, objects and buffered events in step with each other, leaving it to the
 * caller to decide who may change them. Objects are stored by their first view id, and a second
 * map leads from each view id to that first one, so adding and removing an object changes both.
 * Buffered events pass through count, which keeps the sender's, the room's and the service's
 * totals equal to what is held. Nothing here sends: electMaster and mergeProperties report changes
 * for the caller to announce.
 */
#include "platform/realtime/room.h"

#include <algorithm>

namespace skirmish {

// For example, "score" with a number and "map" with the text "dust" come to 5 + 4 + 3 + 4 = 16
// bytes.
std::size_t propertyBytes(const Properties& props) {
  std::size_t n = 0;
  for (const auto& [key, value] : props) {
    const auto* text = std::get_if<std::string>(&value);
    n += key.size() + (text != nullptr ? text->size() : 4);
  }
  return n;
}

Room::Room(std::string name, const RoomSettings& settings, BufferTally* serviceTally)
    : name_(std::move(name)),
      maxPlayers_(settings.maxPlayers),
      visible_(settings.visible),
      open_(settings.open),
      playerTtlMs_(settings.playerTtlMs),
      serviceTally_(serviceTally) {}

Room::~Room() {
  // What this room still holds goes back to the service's total, so that total must outlive the
  // room.
  if (serviceTally_ == nullptr) return;
  serviceTally_->messages -= tally_.messages;
  serviceTally_->bytes -= tally_.bytes;
}

RoomPlayer* Room::player(ActorNumber actor) {
  for (auto& p : players_) {
    if (p.actor == actor) return &p;
  }
  return nullptr;
}

RoomPlayer* Room::playerByToken(std::uint64_t token) {
  for (auto& p : players_) {
    if (p.rejoinToken == token) return &p;
  }
  return nullptr;
}

int Room::activeCount() const {
  return static_cast<int>(std::count_if(players_.begin(), players_.end(), [](const auto& p) { return !p.inactive; }));
}

RoomPlayer& Room::addPlayer(RoomPlayer player) {
  player.actor = nextActor_++;
  players_.push_back(std::move(player));  // actor numbers only grow, so the list stays sorted
  return players_.back();
}

void Room::removePlayer(ActorNumber actor) {
  std::erase_if(players_, [&](const RoomPlayer& p) { return p.actor == actor; });
}

// Players are sorted by actor number, so the first active one found is the lowest: with 1 inactive
// and 2 and 5 active, 2 takes over. With nobody active the master becomes kNoActor and the result
// is false, as there is no one to announce.
bool Room::electMaster() {
  if (RoomPlayer* m = player(master_); m != nullptr && !m->inactive) return false;
  ActorNumber next = kNoActor;
  for (const auto& p : players_) {
    if (!p.inactive) {
      next = p.actor;
      break;
    }
  }
  if (next == master_) return false;
  master_ = next;
  return next != kNoActor;
}

void Room::mergeProperties(Properties& into, const std::vector<PropertyEntry>& changes,
                           std::vector<PropertyEntry>& changed) const {
  // With a = 1 stored, the changes a = 1, b = 2, b = 3 leave only b in `changed`, with the value
  // 3. The entries view strings inside `into`, so they hold only while it keeps them.
  changed.clear();
  for (const auto& c : changes) {
    PropertyValue value = toProperty(c.value);
    auto it = into.find(c.key);
    if (it != into.end() && it->second == value) continue;
    if (it == into.end()) {
      it = into.emplace(std::string(c.key), std::move(value)).first;
    } else {
      it->second = std::move(value);
    }
    const std::string_view key = it->first;
    if (std::none_of(changed.begin(), changed.end(), [&](const PropertyEntry& e) { return e.key == key; })) {
      changed.push_back({key, {}});
    }
  }
  // Views of the stored values, taken last: a key given twice replaced (and freed) its
  // first value, and is reported once with the value it kept.
  for (PropertyEntry& e : changed) e.value = toArg(into.find(e.key)->second);
}

const RoomObject* Room::objectOfView(int viewId) const {
  auto v = viewToObject_.find(viewId);
  if (v == viewToObject_.end()) return nullptr;
  auto o = objects_.find(v->second);
  return o == objects_.end() ? nullptr : &o->second;
}

bool Room::viewsFree(int firstViewId, int count) const {
  for (int i = 0; i < count; ++i) {
    if (viewToObject_.count(firstViewId + i) != 0) return false;
  }
  return true;
}

void Room::addObject(const RoomObject& object) {
  objects_[object.firstViewId] = object;
  for (int i = 0; i < object.viewCount; ++i) {
    viewToObject_[object.firstViewId + i] = object.firstViewId;
  }
}

void Room::removeObject(int firstViewId) {
  auto it = objects_.find(firstViewId);
  if (it == objects_.end()) return;
  for (int i = 0; i < it->second.viewCount; ++i) viewToObject_.erase(firstViewId + i);
  objects_.erase(it);
  // Each dropped event is counted out as it goes, which frees its share of the budgets.
  std::erase_if(buffered_, [&](const BufferedEvent& e) {
    if (e.objectId != firstViewId) return false;
    count(e, false);
    return true;
  });
}

void Room::buffer(BufferedEvent event) {
  count(event, true);
  buffered_.push_back(std::move(event));
}

BufferTally Room::bufferedBy(ActorNumber sender) const {
  auto it = tallyBySender_.find(sender);
  return it == tallyBySender_.end() ? BufferTally{} : it->second;
}

void Room::count(const BufferedEvent& event, bool add) {
  if (event.spawn) return;
  const std::size_t bytes = event.bytes.size();
  BufferTally& mine = tallyBySender_[event.sender];
  for (BufferTally* t : {&tally_, &mine, serviceTally_}) {
    if (t == nullptr) continue;
    if (add) {
      t->messages += 1;
      t->bytes += bytes;
    } else {
      t->messages -= 1;
      t->bytes -= bytes;
    }
  }
  // Erased after the loop, since `mine` refers into the map; what stays are senders with messages
  // still buffered.
  if (mine.messages == 0) tallyBySender_.erase(event.sender);
}

void Room::objectsOf(ActorNumber owner, std::vector<int>& firstViewIds) const {
  firstViewIds.clear();
  for (const auto& [id, o] : objects_) {
    if (o.owner == owner) firstViewIds.push_back(id);
  }
  std::sort(firstViewIds.begin(), firstViewIds.end());
}

void Room::objectsNotIn(int scene, std::vector<int>& firstViewIds) const {
  firstViewIds.clear();
  for (const auto& [id, o] : objects_) {
    if (o.scene != scene) firstViewIds.push_back(id);
  }
  std::sort(firstViewIds.begin(), firstViewIds.end());
}

}  // namespace skirmish
