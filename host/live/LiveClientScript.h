#pragma once

// The script a tab runs to mirror the host's page (host/live/client/live-client.js).
extern const char kLiveClientScript[];
