// Must not compile: the engine's folders are not on a front end's path.
#include "velmora/photo_checker.h"
#include "engine/rules/face.h"

int FrontEndReachesPrivatePath() { return static_cast<int>(velmora::kFaceCentreShare * 2); }
