#include "tests/app/WindowFixture.h"
