// Compiled with the config layer's include path: a layer may include the layers below it.
#include "base/result.hpp"
#include "config/package_identity.hpp"
