// Keeps the autoplay library non-empty until the bot lands.
namespace tools { void AutoplayLinkAnchor() {} }
