// The rich-text documents of the demonstration data as the backend seeds them (node form), taken
// from a seeded data folder: the project, wiki, meeting and task content groups and the topics'
// rich descriptions.
export const demoDocuments: { name: string; nodes: unknown[] }[] = [
  {
    "name": "project Korvanel Rider App",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Cross-platform navigation app for cyclists and pedestrians."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      }
    ]
  },
  {
    "name": "wiki API Reference",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "API Reference"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 1
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "All mobile ↔ backend communication uses REST over HTTPS. JWT tokens issued by "
          },
          {
            "marks": [
              {
                "type": "code"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "korvanel.infrastructure.aspdotnet.jwtauthentication"
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": "."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Route Search"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "marks": [
              {
                "type": "bold"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "GET "
          },
          {
            "marks": [
              {
                "type": "code"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "/api/routes/search?from=lat,lng&to=lat,lng&mode=cycling"
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Returns up to 3 alternatives sorted by duration"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "mode: cycling | walking | wheelchair"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Cache-Control: public, max-age=300"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:bullet-list"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Tile Proxy"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "marks": [
              {
                "type": "bold"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "GET "
          },
          {
            "marks": [
              {
                "type": "code"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "/api/tiles/{z}/{x}/{y}.png"
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Proxied from self-hosted OSM server. Correlation ID injected by "
          },
          {
            "marks": [
              {
                "type": "code"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "korvanel.infrastructure.aspdotnet.tracing.correlation"
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": "."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Auth"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Include "
          },
          {
            "marks": [
              {
                "type": "code"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "Authorization: Bearer <token>"
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " on every request. Tokens expire in 1 hour."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "children": [
              {
                "type": "urn:hd:node:rtt:text",
                "text": "Full OpenAPI spec in progress — see the API docs task in Sprint 7."
              }
            ],
            "type": "urn:hd:node:rtt:paragraph"
          }
        ],
        "type": "urn:hd:node:rtt:blockquote"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Reminder: "
          },
          {
            "type": "urn:hd:node:rtt:reminder-mention",
            "attrs": {
              "dismissed": false,
              "triggerAt": "2026-12-14T23:59:34Z",
              "id": "demo-rem-stakeholder",
              "message": "Send weekly update to stakeholders"
            }
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      }
    ]
  },
  {
    "name": "wiki Architecture Overview",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Architecture Overview"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 1
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "The Korvanel Mobile app is a React Native app backed by ASP.NET microservices. This page is the canonical reference for how the system is structured."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Core Services"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "korvanel.webapi — route planning, location search, OSM integration"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "korvanel.service.blobs — tile and asset storage"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "korvanel.infrastructure.aspdotnet — shared auth, tracing, health checks"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:bullet-list"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Mobile Stack"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "React Native (Expo) with Redux Toolkit. Navigation via React Navigation v7."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "marks": [
              {
                "type": "bold"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "Key libs: "
          },
          {
            "marks": [
              {
                "type": "code"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "react-native-maps"
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": ", "
          },
          {
            "marks": [
              {
                "type": "code"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "@reduxjs/toolkit"
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": ", "
          },
          {
            "marks": [
              {
                "type": "code"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "react-query"
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": ", "
          },
          {
            "marks": [
              {
                "type": "code"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "expo-location"
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Critical Milestones"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "The "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Beta Release",
              "date": "2026-12-12",
              "id": "demo-dl-beta-release"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " is our first external gate. "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "App Store Submission",
              "date": "2026-12-27",
              "id": "demo-dl-app-launch"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " locks the feature set."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Decision Log"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Chose SQLite over Realm for offline storage — better ecosystem, same bundle size"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Using OSM tiles (self-hosted) over Google Maps to avoid per-request billing"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "APNs + FCM over custom push server — reduces infra overhead"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:ordered-list"
      }
    ]
  },
  {
    "name": "wiki UX Principles",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "UX Principles"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 1
        }
      },
      {
        "children": [
          {
            "marks": [
              {
                "type": "italic"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "Defined by Ines Varga, reviewed in the Design Freeze session."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "1. One Hand, Always"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Every primary action reachable with one thumb. No critical UI above the fold line."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "2. Map First"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "The map is the product. UI chrome invisible until needed — bottom sheets, not full-screen modals."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "3. Offline-Graceful"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Never show a blank screen because of connectivity. Show cached data with a stale indicator. Required for "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Investor Demo",
              "date": "2027-01-12",
              "id": "demo-dl-investor-demo"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": "."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "4. Speed Perception"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Optimistic updates everywhere. If an action takes > 200ms, show a skeleton immediately."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "⚠️  "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Design Freeze",
              "date": "2026-12-13",
              "id": "demo-dl-design-freeze"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " — no new screens after today."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      }
    ]
  },
  {
    "name": "wiki Roadmap",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Product Roadmap — Q3 2026"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 1
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Living document. Updated each sprint by Wren Holloway."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Now — Sprint 7"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "OAuth login (done)"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Route renderer performance"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Push notifications"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:bullet-list"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Next — Sprint 8"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Offline mode (3-route SQLite cache)"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Turn-by-turn voice guidance"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Social sharing of routes"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:bullet-list"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Later — Post-Launch"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Elevation profile graph"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Strava / Garmin sync"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Community-submitted route corrections"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:bullet-list"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Key Dates"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Beta Release",
              "date": "2026-12-12",
              "id": "demo-dl-beta-release"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " → "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "App Store Submission",
              "date": "2026-12-27",
              "id": "demo-dl-app-launch"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " → "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Investor Demo",
              "date": "2027-01-12",
              "id": "demo-dl-investor-demo"
            }
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      }
    ]
  },
  {
    "name": "meeting Sprint 8 Planning",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Preparation Notes"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Sprint 8 must deliver offline mode and voice guidance to meet "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Investor Demo",
              "date": "2027-01-12",
              "id": "demo-dl-investor-demo"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " requirements."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Proposed Scope"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Offline mode (3-route SQLite cache)"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Turn-by-turn voice (TTS, no streaming)"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "App Store screenshots & metadata"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Performance profiling report"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:bullet-list"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Open Questions"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "1. Should voice guidance be optional (saves ~8 MB APK size)?"
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "2. Which devices for App Store screenshots? Check with Ines."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      }
    ]
  },
  {
    "name": "meeting Design Handoff Review",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Agenda"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Walk through final screen designs"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Confirm component library handoff"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Discuss animation specs"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:ordered-list"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Design Freeze — today"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "This meeting marks the "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Design Freeze",
              "date": "2026-12-13",
              "id": "demo-dl-design-freeze"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " cutoff. No new screens after this session."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Assets uploaded to Figma. Book QA environment: "
          },
          {
            "type": "urn:hd:node:rtt:reminder-mention",
            "attrs": {
              "dismissed": false,
              "triggerAt": "2026-12-16T23:59:34Z",
              "id": "demo-rem-qa-env",
              "message": "Book QA environment for beta testing"
            }
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Screen Status"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Onboarding flow ✓"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Map + route overlay ✓"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Search & suggestions ✓"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Profile & settings ✓"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Offline indicator — minor revision needed"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:bullet-list"
      }
    ]
  },
  {
    "name": "meeting Sprint 7 Kickoff",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Attendees"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Wren Holloway (PM), Otto Brandt (Backend Lead), Ines Varga (UX)"
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Sprint Goals"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Ship OAuth login by day 3"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Improve map rendering to hit 60fps target"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Begin push notification setup"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:ordered-list"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Key Decisions"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "marks": [
              {
                "type": "bold"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "Offline mode deferred to Sprint 8"
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " — Otto flagged that SQLite integration needs a design spike first."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "The "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Beta Release",
              "date": "2026-12-12",
              "id": "demo-dl-beta-release"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " date is fixed — we cannot slip it."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Action Items"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Otto: OAuth PR ready for review by day 3"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Ines: Share final onboarding screens — Design Freeze approaching"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Wren: Set up TestFlight group for beta testers"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:bullet-list"
      }
    ]
  },
  {
    "name": "topic description Reuse korvanel.webapi notification infra?",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Otto flagged that the existing push dispatch service might be reused instead of building a parallel one for mobile. The spike is tracked in this topic."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "See: "
          },
          {
            "type": "urn:hd:node:rtt:actor-mention",
            "attrs": {
              "name": "Otto",
              "lastName": "Brandt",
              "id": "demo-actor-otto-brandt"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " investigating."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      }
    ]
  },
  {
    "name": "topic description Offline storage: SQLite vs Realm",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Engineering debate behind the architecture decision log entry — captured here for context."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Required for "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Investor Demo",
              "date": "2027-01-12",
              "id": "demo-dl-investor-demo"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": "."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      }
    ]
  },
  {
    "name": "project Korvanel Marketing",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Go-to-market campaign for the Korvanel Rider App launch."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      }
    ]
  },
  {
    "name": "wiki Channel Strategy",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Channel Strategy"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 1
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Owned"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Instagram + TikTok (Dana) — ride footage, route reveals, behind-the-scenes. Posting 5x/week from "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Press Embargo Lift",
              "date": "2026-12-23",
              "id": "demo-dl-press-embargo"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": "."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Earned"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Press release to cycling/outdoor press + 5 confirmed creator partnerships."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Paid"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Performance campaigns (Hugo) on Meta + Reddit cycling/hiking communities. Budget gated on CPI from the beta soft-launch."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Referral"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "In-app loop — see the referral program task. Expected to be the highest-LTV channel post-launch."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      }
    ]
  },
  {
    "name": "wiki Marketing Plan",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Marketing Plan — Launch"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 1
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Goal: 25,000 installs and 5,000 weekly active riders within 30 days of launch."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Positioning"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Korvanel is built for people who don't drive — cyclists and pedestrians get a first-class navigation experience, not a bolted-on \"avoid highways\" mode."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Target Audience"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Urban commuter cyclists"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Hikers and trail walkers"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Car-free / car-light households"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:bullet-list"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Phases"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Pre-launch: influencer seeding, press embargo, ASO"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Launch day: coordinated push across all channels"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Post-launch: referral loop, retention content"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:ordered-list"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Key Dates"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "ASO Copy Finalized",
              "date": "2026-12-18",
              "id": "demo-dl-aso-copy"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " → "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Influencer Sign-off",
              "date": "2026-12-20",
              "id": "demo-dl-influencer-signoff"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " → "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Press Embargo Lift",
              "date": "2026-12-23",
              "id": "demo-dl-press-embargo"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " → "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Launch Day",
              "date": "2026-12-27",
              "id": "demo-dl-launch-day"
            }
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      }
    ]
  },
  {
    "name": "wiki Brand Guidelines",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Brand Guidelines"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 1
        }
      },
      {
        "children": [
          {
            "marks": [
              {
                "type": "italic"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "Source of truth for all launch creative — keep every asset consistent with this."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Voice"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Confident, outdoorsy, never corporate. We talk like a rider, not a SaaS product."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Colors"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Primary: route-green #2F9E44"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Accent: trail-orange #F08C00"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Neutral: asphalt #1A1A1A"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:bullet-list"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Logo Usage"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Never stretch, recolor, or place on busy photo backgrounds without the contrast scrim."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Do Not"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Don't position against car-based nav apps by name. Compete on experience, not comparison."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      }
    ]
  },
  {
    "name": "wiki Launch Day Checklist",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Launch Day Checklist"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 1
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Run through in order on "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Launch Day",
              "date": "2026-12-27",
              "id": "demo-dl-launch-day"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": "."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Confirm App Store / Play Store listings are live in all regions"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Publish press release at embargo lift time"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Push first social posts across Instagram, TikTok, X"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Notify influencer partners embargo has lifted"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Enable paid campaigns"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Monitor analytics dashboard for install spikes / crash reports"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:ordered-list"
      },
      {
        "children": [
          {
            "children": [
              {
                "type": "urn:hd:node:rtt:text",
                "text": "If anything blocks step 1, halt steps 2–5 and notify Maren immediately."
              }
            ],
            "type": "urn:hd:node:rtt:paragraph"
          }
        ],
        "type": "urn:hd:node:rtt:blockquote"
      }
    ]
  },
  {
    "name": "meeting Launch Day Standup",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Purpose"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "15-minute standup at 8am launch day to walk the checklist and assign real-time monitoring."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Watch List"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Install rate vs. forecast"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Crash-free rate"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "App Store review sentiment (first 24h)"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Influencer post engagement"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:bullet-list"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Full sequence: see "
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Launch Day Checklist"
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      }
    ]
  },
  {
    "name": "meeting Creative Review",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Agenda"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Review store screenshots and ASO copy"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Review press release draft"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Confirm brand guideline compliance"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:ordered-list"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Notes"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "ASO copy needs one more pass before "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "ASO Copy Finalized",
              "date": "2026-12-18",
              "id": "demo-dl-aso-copy"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " — keywords too generic, lean into \"offline\" and \"car-free\"."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Reminder: "
          },
          {
            "type": "urn:hd:node:rtt:reminder-mention",
            "attrs": {
              "triggerAt": "2026-12-15T23:59:34Z",
              "dismissed": false,
              "id": "demo-rem-aso-review",
              "message": "Send revised ASO copy for final review"
            }
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Status"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Press release — second draft ✓"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Store screenshots — final ✓"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Video teaser — in progress"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:bullet-list"
      }
    ]
  },
  {
    "name": "meeting Campaign Kickoff",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Attendees"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Maren Dunmore (Lead), Dana Quillon (Content), Hugo Lindqvist (Growth)"
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Campaign Goals"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "25k installs / 5k WAU in first 30 days"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "5 influencer partnerships locked"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Press coverage in 3+ cycling/outdoor outlets"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:ordered-list"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Key Decisions"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "marks": [
              {
                "type": "bold"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "Lead with \"built for riders, not drivers\""
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " positioning — tested better than feature-first messaging in early copy tests."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Launch date locked to "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Launch Day",
              "date": "2026-12-27",
              "id": "demo-dl-launch-day"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " to align with engineering's App Store submission."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Action Items"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Dana: draft press release and content calendar"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Hugo: scope paid campaign budget and audiences"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Maren: finalize influencer shortlist"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:bullet-list"
      }
    ]
  },
  {
    "name": "topic description Influencer embargo & promo code terms",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Tracking the back-and-forth on what influencers can post before the press embargo lifts."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Embargo lifts "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Press Embargo Lift",
              "date": "2026-12-23",
              "id": "demo-dl-press-embargo"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": "."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      }
    ]
  },
  {
    "name": "task Implement OAuth login (Google + Apple)",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "OAuth Implementation"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 2
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Integrate Sign in with Google and Sign in with Apple using PKCE flow. Store tokens in secure keychain."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Checklist"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 3
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Register app in Google Cloud Console"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Enable Apple Sign-In capability"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Implement PKCE challenge/verifier"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Store refresh token in Keychain"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:bullet-list"
      }
    ]
  },
  {
    "name": "task Route rendering performance — 60fps on mid-range devices",
    "nodes": [
      {
        "children": [
          {
            "marks": [
              {
                "type": "bold"
              }
            ],
            "type": "urn:hd:node:rtt:text",
            "text": "Problem: "
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": "map renderer drops to ~30fps when displaying routes > 50km on Pixel 6."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Investigation"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 3
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Profile with Android GPU Inspector"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Check tile cache hit rate — currently 40%, target 85%"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "Evaluate polyline simplification at zoom levels < 12"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:bullet-list"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Related: "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "App Store Submission",
              "date": "2026-12-27",
              "id": "demo-dl-app-launch"
            }
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      }
    ]
  },
  {
    "name": "task Push notification setup (FCM + APNs)",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Configure Firebase Cloud Messaging and APNs for ride start/end alerts."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "children": [
              {
                "type": "urn:hd:node:rtt:text",
                "text": "Note from Otto: we can reuse the notification infra from korvanel.webapi — check the existing topics."
              }
            ],
            "type": "urn:hd:node:rtt:paragraph"
          }
        ],
        "type": "urn:hd:node:rtt:blockquote"
      }
    ]
  },
  {
    "name": "task Offline mode — cache last 3 routes",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Required for "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Investor Demo",
              "date": "2027-01-12",
              "id": "demo-dl-investor-demo"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": " — investors specifically asked for offline capability."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Approach"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 3
        }
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Use SQLite to persist tile chunks and route geometry. Evict oldest when > 200 MB."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      }
    ]
  },
  {
    "name": "task Write press release",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Draft release announcing the public launch. Angle: car-free navigation built for cyclists and pedestrians, not an afterthought of a driving app."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Must include"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 3
        }
      }
    ]
  },
  {
    "name": "task App Store / Play Store listing copy",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Finalize title, subtitle, keywords, and screenshots captions before "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "ASO Copy Finalized",
              "date": "2026-12-18",
              "id": "demo-dl-aso-copy"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": "."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Keyword candidates"
          }
        ],
        "type": "urn:hd:node:rtt:heading",
        "attrs": {
          "level": 3
        }
      },
      {
        "children": [
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "bike navigation"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "walking directions offline"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "cyclist route planner"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          },
          {
            "children": [
              {
                "children": [
                  {
                    "type": "urn:hd:node:rtt:text",
                    "text": "pedestrian gps"
                  }
                ],
                "type": "urn:hd:node:rtt:paragraph"
              }
            ],
            "type": "urn:hd:node:rtt:list-item"
          }
        ],
        "type": "urn:hd:node:rtt:bullet-list"
      }
    ]
  },
  {
    "name": "task Brief launch-week influencers",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "5 cycling/hiking creators confirmed. Send briefing doc, promo codes, and embargo terms."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Sign-off needed by "
          },
          {
            "type": "urn:hd:node:rtt:deadline-mention",
            "attrs": {
              "name": "Influencer Sign-off",
              "date": "2026-12-20",
              "id": "demo-dl-influencer-signoff"
            }
          },
          {
            "type": "urn:hd:node:rtt:text",
            "text": "."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      }
    ]
  },
  {
    "name": "task Set up referral program",
    "nodes": [
      {
        "children": [
          {
            "type": "urn:hd:node:rtt:text",
            "text": "Give a free month of premium routing to both sides of a referral. Needs a tracked link per the growth team's attribution setup."
          }
        ],
        "type": "urn:hd:node:rtt:paragraph"
      },
      {
        "children": [
          {
            "children": [
              {
                "type": "urn:hd:node:rtt:text",
                "text": "Note from Hugo: confirm attribution links work offline-first — most installs happen post-ride, not in-app."
              }
            ],
            "type": "urn:hd:node:rtt:paragraph"
          }
        ],
        "type": "urn:hd:node:rtt:blockquote"
      }
    ]
  }
];
