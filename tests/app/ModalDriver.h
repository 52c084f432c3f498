#pragma once

// The modal driver is shared by every GUI test folder.
#include "support/ModalDriver.h"
