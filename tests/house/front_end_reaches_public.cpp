// Compiles: the public surface is what a front end uses.
#include "velmora/photo_checker.h"

int FrontEndReachesPublic() { return static_cast<int>(velmora::kFaceCascadeFileName.size()); }
