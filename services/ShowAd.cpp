/*
 * Registers the ShowAd component; its empty virtual methods live in the header.
 */
#include "services/ShowAd.h"

#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(ShowAd);

}  // namespace tt
