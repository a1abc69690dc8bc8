// The ATL-like layer: what the component's COM identity and the server module are built from.
#pragma once

#include "atl_class_factory.h"
#include "atl_creators.h"
#include "atl_dispatch.h"
#include "atl_module.h"
#include "atl_object_root.h"
#include "atl_objects.h"
#include "atl_sync.h"
