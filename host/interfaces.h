// Every host interface, for code that needs them all.
#pragma once

#include "host/automation.h"
#include "host/clip.h"
#include "host/clip_group.h"
#include "host/host_string.h"
#include "host/media_file.h"
#include "host/metronome.h"
#include "host/plugin_host.h"
#include "host/properties.h"
#include "host/rack.h"
#include "host/sends.h"
#include "host/session.h"
#include "host/track.h"
#include "host/video.h"
