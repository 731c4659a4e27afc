#include "playlog/station.h"

namespace tq8 {

DateTime Station::Now() const {
  return clock ? clock() : tq8::Now();
}

}  // namespace tq8
