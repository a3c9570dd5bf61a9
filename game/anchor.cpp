// Anchor until the first game class lands.
namespace game { void GameLinkAnchor() {} }
