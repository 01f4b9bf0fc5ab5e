#pragma once
// Room names shared by several room servers, held outside all of them (the room server's
// Redis directory: services/rooms/redis_room_directory.h). A service with a directory
// creates a room only under a name it claimed there, and gives the name back when the
// room goes, so two servers never hold rooms of one name. Without one, a service's names
// are its own.

#include <string>
#include <string_view>

namespace skirmish {

enum class RoomClaim {
  Claimed,      // the name is this server's now (or was already)
  Taken,        // another server holds a room of that name
  Unavailable,  // the directory cannot be reached: nothing is claimed
};

class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;
  // Claims `name` in `region` for this server. Blocks for one round trip at most.
  virtual RoomClaim claim(std::string_view region, std::string_view name) = 0;
  // Gives back a name this server claimed (a name it does not hold is left alone).
  virtual void release(std::string_view region, std::string_view name) = 0;
  // "HOST:PORT" of the other server holding `name`; empty when none does (or the
  // directory cannot be reached). A join there is sent to that server.
  virtual std::string holderElsewhere(std::string_view region, std::string_view name) = 0;
};

}  // namespace skirmish
