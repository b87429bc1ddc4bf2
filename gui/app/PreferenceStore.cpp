/*
 * Keeps the preferences in the application's wxConfig, one key per field. Loading reads the keys
 * into a scratch object that starts from the defaults, then moves the fields over one by one as
 * long as refusal() accepts the result. Saving is stricter: one refusal and nothing is written.
 */
#include "gui/app/PreferenceStore.h"

#include "lib/io/numbertext.h"

#include <wx/config.h>

#include <climits>

#include <string>

namespace {

// The leading slash makes the keys absolute, whatever the config's current path.
const char* const stepKey = "/Preferences/SamplingStep";
const char* const pointsKey = "/Preferences/MapPoints";
const char* const widthXKey = "/Preferences/SweepWidthX";
const char* const widthYKey = "/Preferences/SweepWidthY";
const char* const digitsKey = "/Preferences/ResultDigits";

// Stored as text in the program's number format: the toolkit's own
// conversion of a double may follow the user's locale.
void readNumber(wxConfigBase& config, const char* key, double& value)
{
    // `value` is assigned only when reading and parsing both succeed, so a missing or garbled
    // entry leaves the default.
    wxString text;
    double read = 0.0;
    if (config.Read(key, &text) && numbertext::parseWholeNumber(std::string(text.utf8_str()), read))
        value = read;
}

void readWhole(wxConfigBase& config, const char* key, int& value)
{
    long read = 0;
    // Checked before narrowing: where long has 64 bits, a stored 3000000000 would not fit an int
    // and is ignored.
    if (config.Read(key, &read) && read >= INT_MIN && read <= INT_MAX)
        value = static_cast<int>(read);
}

// One stored value at a time, so that a bad one costs only itself.
template <class T>
void keepIfValid(Preferences& kept, T Preferences::*field, const Preferences& read)
{
    // refusal() judges a whole set, so the new field is tried together with those accepted before
    // it; a refused one keeps its default.
    Preferences candidate = kept;
    candidate.*field = read.*field;
    if (candidate.refusal().empty())
        kept = candidate;
}

}  // namespace

Preferences PreferenceStore::load()
{
    Preferences loaded;
    wxConfigBase* config = wxConfigBase::Get();
    if (!config)
        return loaded;
    Preferences read;
    readNumber(*config, stepKey, read.samplingStep);
    readWhole(*config, pointsKey, read.mapPoints);
    readNumber(*config, widthXKey, read.sweepWidthX);
    readNumber(*config, widthYKey, read.sweepWidthY);
    readWhole(*config, digitsKey, read.resultDigits);
    keepIfValid(loaded, &Preferences::samplingStep, read);
    keepIfValid(loaded, &Preferences::mapPoints, read);
    keepIfValid(loaded, &Preferences::sweepWidthX, read);
    keepIfValid(loaded, &Preferences::sweepWidthY, read);
    keepIfValid(loaded, &Preferences::resultDigits, read);
    return loaded;
}

bool PreferenceStore::save(const Preferences& preferences)
{
    wxConfigBase* config = wxConfigBase::Get();
    // Tested before the first Write, so a refused set leaves the stored one untouched.
    if (!config || !preferences.refusal().empty())
        return false;
    config->Write(stepKey, wxString::FromAscii(numbertext::formatShortest(preferences.samplingStep).c_str()));
    config->Write(pointsKey, static_cast<long>(preferences.mapPoints));
    config->Write(widthXKey, wxString::FromAscii(numbertext::formatShortest(preferences.sweepWidthX).c_str()));
    config->Write(widthYKey, wxString::FromAscii(numbertext::formatShortest(preferences.sweepWidthY).c_str()));
    config->Write(digitsKey, static_cast<long>(preferences.resultDigits));
    // Writes now rather than at exit, and tells the caller whether that worked.
    return config->Flush();
}
