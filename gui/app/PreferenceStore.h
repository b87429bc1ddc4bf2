// The preferences kept across runs in the user's configuration
// ("/Preferences/..." entries).
#ifndef QUON_GUI_APP_PREFERENCESTORE_H
#define QUON_GUI_APP_PREFERENCESTORE_H

#include "lib/design/preferences.h"

class PreferenceStore {
public:
    // The stored preferences; a value that is missing, not a number or out
    // of its range (a configuration edited by hand) gives its default.
    static Preferences load();
    // Stores the preferences at once; false, and nothing stored, when
    // refusal() objects to them or there is no configuration.
    static bool save(const Preferences& preferences);
};

#endif  // QUON_GUI_APP_PREFERENCESTORE_H
