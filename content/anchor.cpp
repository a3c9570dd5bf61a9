namespace content { void ContentLinkAnchor() {} }
