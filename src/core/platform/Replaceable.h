#pragma once
// A service with one production implementation that tests replace (the desktop shell, the
// dialogs, the report preview): `Service` derives from Replaceable<Service> and its instance()
// returns current<Production>().

template <class Service> class Replaceable
{
public:
    // Replaces the implementation in use (tests); nullptr restores the production one.
    static void install(Service* replacement) { slot() = replacement; }

protected:
    // The installed replacement, else the one `Production` object, made on first use.
    template <class Production> static Service& current()
    {
        static Production production;
        return slot() ? *slot() : production;
    }

private:
    static Service*& slot()
    {
        static Service* installed = nullptr;
        return installed;
    }
};
