// Language settings: the user-interface languages the installation supports
// (QORBHOME/i18n/supported_languages.ini), the language chosen for this user, kept between runs in
// QORBHOME/i18n/languageSet.txt, and the loading of a translation file.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>
#include <utility>
#include <vector>

class QTranslator;

class tavLanguage {
public:
    // Loads the supported list (English first), then the saved choice.
    tavLanguage();
    virtual ~tavLanguage() = default;

    // Chooses the first supported language of that name and saves the choice; an unknown name
    // becomes the chosen name with an empty code, and nothing is saved. False when the file was
    // begun but could not be written (saveFailure() names the system's reason; a former file stays
    // as it was); a file that cannot be created is skipped without a word.
    bool setLanguage(const std::string& name);
    const std::string& saveFailure() const { return saveFailure_; }
    // The file that keeps the choice: QORBHOME/i18n/languageSet.txt.
    static std::string choiceFilePath();
    // True when the chosen code is the first (default) entry's code.
    bool isDefaultLanguage() const;
    // Chooses the system locale's language; true when a supported one fits, false when the default
    // was taken. Nothing is saved.
    bool useLocaleLanguage();
    // The same for a locale name such as "fr_FR".
    bool useLocaleName(const QString& localeName);
    QStringList supportedLanguageNames() const;
    std::string selectedLanguageName() const { return name_; }
    std::string selectedLanguageCode() const { return code_; }

private:
    void loadSupportedLanguages();
    void readSavedChoice();
    int findByName(const std::string& name) const;

    std::string code_;
    std::string name_;
    std::string saveFailure_;
    std::vector<std::pair<std::string, std::string>> languages_; // name, code
};

// The program's language settings: null until created (main creates them first).
tavLanguage* LanguageSettings();
// Creates the settings when they do not exist yet and returns them.
tavLanguage* CreateLanguageSettings();
// Drops the settings (tests only).
void ResetLanguageSettingsForTests();

// Loads a Qt translation file into the translator; true on success.
bool LoadTranslator(QTranslator* translator, const QString& fileName);
