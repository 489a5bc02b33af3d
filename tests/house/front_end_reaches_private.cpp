// Must not compile: the face rule's header is the engine's own.
#include "velmora/photo_checker.h"
#include "rules/face.h"

int FrontEndReachesPrivate() { return static_cast<int>(velmora::kFaceCentreShare * 2); }
