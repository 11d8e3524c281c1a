#pragma once
// A front-end service with a built-in implementation that tests replace by their own (a
// recorder, scripted answers): one slot for the installed one, the built-in made on first use.

template <class Interface, class BuiltIn> struct Replaceable
{
    // The installed implementation; nullptr for the built-in one.
    static Interface*& installed()
    {
        static Interface* slot = nullptr;
        return slot;
    }

    // The installed implementation, or the built-in one.
    static Interface& instance()
    {
        static BuiltIn builtIn;
        Interface* replacement = installed();
        return replacement ? *replacement : builtIn;
    }
};
