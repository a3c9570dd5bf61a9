// Placeholder until the app library has its first source.
namespace app { void AppLinkAnchor() {} }
