#pragma once
#include <libxslt/security.h>

// The process-wide set-up of libxslt that every stylesheet and transformation
// relies on: the EXSLT functions registered once, and security preferences
// that refuse every file, directory and network access (xsl:import,
// xsl:include, document() and exsl:document alike).
class XsltRuntime {
public:
    // Performs the one-time set-up; cheap after the first call, from any thread.
    static void EnsureReady();
    // The preferences that forbid reading and writing files, creating
    // directories and reading and writing the network.
    static xsltSecurityPrefsPtr LockedDownPreferences();
};
