#pragma once

#include <cstdlib>
#include <optional>
#include <string>

/** Sets one environment variable, or unsets it for a null value, for the life of the object;
    then puts back what the process had. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* variableName, const char* value)
        : name (variableName)
    {
        if (const char* old = std::getenv (variableName))
            saved = old;

        set (value);
    }

    ScopedEnvironmentVariable (const char* variableName, const std::string& value)
        : ScopedEnvironmentVariable (variableName, value.c_str())
    {
    }

    ~ScopedEnvironmentVariable() { set (saved ? saved->c_str() : nullptr); }

    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    void set (const char* value)
    {
        if (value != nullptr)
            setenv (name.c_str(), value, 1);
        else
            unsetenv (name.c_str());
    }

    std::string name;
    std::optional<std::string> saved;
};
