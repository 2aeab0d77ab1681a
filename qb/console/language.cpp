// The language settings object and the translation loader.
#include "console/language.h"

#include "console/outputfile.h"
#include "console/textutil.h"

#include <QtCore/QLocale>
#include <QtCore/QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<tavLanguage> g_settings;

std::string I18nFile(const char* name)
{
    const char* home = std::getenv("QORBHOME");
    return std::string(home ? home : "") + "/i18n/" + name;
}

// Reads a line of at most 255 characters without its newline; false at the end or without file.
// A file saved with "\r\n" line ends loses the carriage return too, which would otherwise end up in
// the language code and so in the name of the translation file.
bool ReadShortLine(FILE* file, std::string& line)
{
    char buffer[256];
    if (!std::fgets(buffer, sizeof buffer, file))
        return false;
    size_t n = std::strlen(buffer);
    if (n > 0 && buffer[n - 1] == '\n')
        buffer[--n] = '\0';
    if (n > 0 && buffer[n - 1] == '\r')
        buffer[--n] = '\0';
    line.assign(buffer, n);
    return true;
}

// Splits at the first "," when that is not the first character.
bool SplitNameCode(const std::string& line, std::string& name, std::string& code)
{
    const size_t comma = line.find(',');
    if (comma == std::string::npos || comma == 0)
        return false;
    name = TrimStdString(line.substr(0, comma));
    code = TrimStdString(line.substr(comma + 1));
    return true;
}

} // namespace

tavLanguage::tavLanguage()
{
    loadSupportedLanguages();
    readSavedChoice();
}

void tavLanguage::loadSupportedLanguages()
{
    languages_.clear();
    languages_.emplace_back("English", "en");
    FILE* file = std::fopen(I18nFile("supported_languages.ini").c_str(), "r");
    if (!file)
        return;
    std::string line, name, code;
    while (ReadShortLine(file, line))
        if (SplitNameCode(line, name, code))
            languages_.emplace_back(name, code);
    std::fclose(file);
}

void tavLanguage::readSavedChoice()
{
    FILE* file = std::fopen(I18nFile("languageSet.txt").c_str(), "r");
    if (!file)
        return;
    std::string line, name, code;
    if (ReadShortLine(file, line) && SplitNameCode(line, name, code)) {
        for (const auto& entry : languages_) {
            if (entry.first == name && entry.second == code) {
                name_ = name;
                code_ = code;
                break;
            }
        }
    }
    std::fclose(file);
}

int tavLanguage::findByName(const std::string& name) const
{
    for (size_t i = 0; i < languages_.size(); ++i)
        if (languages_[i].first == name)
            return static_cast<int>(i);
    return -1;
}

bool tavLanguage::setLanguage(const std::string& name)
{
    saveFailure_.clear();
    const int i = findByName(name);
    if (i < 0) {
        name_ = name;
        code_.clear();
        return true;
    }
    name_ = languages_[i].first;
    code_ = languages_[i].second;
    // A file that cannot be created is not written, without a word; one that was begun is put in
    // place whole or not at all, and a failed write is told.
    OutputFile file(choiceFilePath());
    if (!file.open())
        return true;
    file.write(name_ + ", " + code_);
    if (file.commit())
        return true;
    saveFailure_ = file.reason();
    return false;
}

std::string tavLanguage::choiceFilePath()
{
    return I18nFile("languageSet.txt");
}

bool tavLanguage::isDefaultLanguage() const
{
    return !languages_.empty() && code_ == languages_.front().second;
}

bool tavLanguage::useLocaleLanguage()
{
    return useLocaleName(QLocale::system().name());
}

bool tavLanguage::useLocaleName(const QString& localeName)
{
    const qsizetype cut = localeName.indexOf(QLatin1Char('_'));
    const QString language = cut < 0 ? localeName : localeName.left(cut);
    const QString country = cut < 0 ? QString() : localeName.mid(cut + 1);
    int found = -1;
    if (!country.isEmpty()) {
        if (language.toLower() == QLatin1String("zh")) {
            found = findByName(localeName == QLatin1String("zh_CN") ? "Simplified Chinese" : "Traditional Chinese");
        } else {
            const std::string code = language.toStdString();
            for (size_t i = 0; i < languages_.size() && found < 0; ++i)
                if (languages_[i].second == code)
                    found = static_cast<int>(i);
        }
    }
    const size_t chosen = found < 0 ? 0 : static_cast<size_t>(found);
    name_ = languages_[chosen].first;
    code_ = languages_[chosen].second;
    return found >= 0;
}

QStringList tavLanguage::supportedLanguageNames() const
{
    QStringList names;
    for (const auto& entry : languages_)
        names << QString::fromStdString(entry.first);
    return names;
}

tavLanguage* LanguageSettings()
{
    return g_settings.get();
}

tavLanguage* CreateLanguageSettings()
{
    if (!g_settings)
        g_settings = std::make_unique<tavLanguage>();
    return g_settings.get();
}

void ResetLanguageSettingsForTests()
{
    g_settings.reset();
}

bool LoadTranslator(QTranslator* translator, const QString& fileName)
{
    return translator && translator->load(fileName);
}
