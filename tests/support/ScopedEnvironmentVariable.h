#pragma once

#include <cstdlib>
#include <optional>
#include <string>

/** Sets one environment variable for the life of the object, and puts back what the process had. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* variableName, const std::string& value)
        : name (variableName)
    {
        if (const char* old = std::getenv (variableName))
            saved = old;

        setenv (variableName, value.c_str(), 1);
    }

    ~ScopedEnvironmentVariable()
    {
        if (saved)
            setenv (name.c_str(), saved->c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    std::string name;
    std::optional<std::string> saved;
};
