// The rider-app demonstration project: the product team of the Korvanel Rider App, a navigation
// app for cyclists and pedestrians, a few weeks before its store submission.
#include "project_plan.hpp"

namespace tessel::seeder::plan {
namespace {

using domain::ContextType;
using domain::TopicLinkType;

// Used only for the project's own id. The rows below need not repeat it, since the seeder copies
// the id from the project into the records that carry one.
constexpr const char* kProjectId = "demo-proj-korvanel-mobile";

// Adjacent string literals are joined by the compiler, so the paragraph is a single part, and the
// space at the end of its first literal keeps "in" and "secure" apart. The same joining means that
// a comma lost between two bullets would merge them into one item and still compile.
Document oauth_task() {
  return {
      h2("OAuth Implementation"),
      p({"Integrate Sign in with Google and Sign in with Apple using PKCE flow. Store tokens in "
         "secure keychain."}),
      h3("Checklist"),
      bullets({"Register app in Google Cloud Console", "Enable Apple Sign-In capability",
               "Implement PKCE challenge/verifier", "Store refresh token in Keychain"}),
  };
}

// Parts are joined without separators, so the space after "Problem:" belongs to the bold part. The
// closing mention carries only the deadline's id; the name and date shown come from its row in
// rider_app(), here "App Store Submission" at fourteen days from now. An id with no row would
// appear as raw text.
Document map_task() {
  return {
      p({bold("Problem: "),
         "map renderer drops to ~30fps when displaying routes > 50km on Pixel 6."}),
      h3("Investigation"),
      bullets({"Profile with Android GPU Inspector",
               "Check tile cache hit rate — currently 40%, target 85%",
               "Evaluate polyline simplification at zoom levels < 12"}),
      p({"Related: ", deadline("demo-dl-app-launch")}),
  };
}

// A quote holds one plain string, so the person named in it is just text and not an actor mention.
// Its two literals form that single string; a comma between them would not compile, because
// quote() takes one argument.
Document notification_task() {
  return {
      p({"Configure Firebase Cloud Messaging and APNs for ride start/end alerts."}),
      quote("Note from Otto: we can reuse the notification infra from korvanel.webapi — check the "
            "existing topics."),
  };
}

// The mention stands between two plain parts that carry the spaces on either side of it. Its date
// follows the deadline's row, thirty days from now, so moving that deadline needs no edit here,
// while the words about what investors asked for are fixed text.
Document offline_task() {
  return {
      p({"Required for ", deadline("demo-dl-investor-demo"),
         " — investors specifically asked for offline capability."}),
      h3("Approach"),
      p({"Use SQLite to persist tile chunks and route geometry. Evict oldest when > 200 MB."}),
  };
}

// The page's title is written separately as this heading, as the title of its row and as the title
// of two topic links, so a rename touches all of them. In the library line the commas are parts of
// their own, so that only the names get the code mark: one bold part, four code parts and three
// separators make eight parts.
Document architecture_page() {
  return {
      h1("Architecture Overview"),
      p({"The Korvanel Mobile app is a React Native app backed by ASP.NET microservices. This page "
         "is the canonical reference for how the system is structured."}),
      h2("Core Services"),
      bullets({"korvanel.webapi — route planning, location search, OSM integration",
               "korvanel.service.blobs — tile and asset storage",
               "korvanel.infrastructure.aspdotnet — shared auth, tracing, health checks"}),
      h2("Mobile Stack"),
      p({"React Native (Expo) with Redux Toolkit. Navigation via React Navigation v7."}),
      p({bold("Key libs: "), code("react-native-maps"), ", ", code("@reduxjs/toolkit"), ", ",
         code("react-query"), ", ", code("expo-location")}),
      h2("Critical Milestones"),
      p({"The ", deadline("demo-dl-beta-release"), " is our first external gate. ",
         deadline("demo-dl-app-launch"), " locks the feature set."}),
      h2("Decision Log"),
      ordered({"Chose SQLite over Realm for offline storage — better ecosystem, same bundle size",
               "Using OSM tiles (self-hosted) over Google Maps to avoid per-request billing",
               "APNs + FCM over custom push server — reduces infra overhead"}),
  };
}

// The reminder mentioned at the end belongs to this very page and is written after it, which works
// because its instant is read from the table: one day, or 86,400 seconds, after now. The mention's
// wording is its own and leaves out the part about beta status that the stored message has. Braces
// and angle brackets in the sample requests are literal text; nothing fills them in.
Document api_page() {
  return {
      h1("API Reference"),
      p({"All mobile ↔ backend communication uses REST over HTTPS. JWT tokens issued by ",
         code("korvanel.infrastructure.aspdotnet.jwtauthentication"), "."}),
      h2("Route Search"),
      p({bold("GET "), code("/api/routes/search?from=lat,lng&to=lat,lng&mode=cycling")}),
      bullets({"Returns up to 3 alternatives sorted by duration",
               "mode: cycling | walking | wheelchair", "Cache-Control: public, max-age=300"}),
      h2("Tile Proxy"),
      p({bold("GET "), code("/api/tiles/{z}/{x}/{y}.png")}),
      p({"Proxied from self-hosted OSM server. Correlation ID injected by ",
         code("korvanel.infrastructure.aspdotnet.tracing.correlation"), "."}),
      h2("Auth"),
      p({"Include ", code("Authorization: Bearer <token>"),
         " on every request. Tokens expire in 1 hour."}),
      quote("Full OpenAPI spec in progress — see the API docs task in Sprint 7."),
      p({"Reminder: ", reminder("demo-rem-stakeholder", "Send weekly update to stakeholders")}),
  };
}

// The last paragraph says "today" in fixed text, which holds only while the design freeze row has
// day 0; moving that deadline changes the mention's date but not the word. The escapes before it
// are a warning sign followed by the selector that asks for its emoji form. The space before the
// closing mention's dash is in the plain part.
Document ux_principles_page() {
  return {
      h1("UX Principles"),
      p({italic("Defined by Ines Varga, reviewed in the Design Freeze session.")}),
      h2("1. One Hand, Always"),
      p({"Every primary action reachable with one thumb. No critical UI above the fold line."}),
      h2("2. Map First"),
      p({"The map is the product. UI chrome invisible until needed — bottom sheets, not "
         "full-screen modals."}),
      h2("3. Offline-Graceful"),
      p({"Never show a blank screen because of connectivity. Show cached data with a stale "
         "indicator. Required for ",
         deadline("demo-dl-investor-demo"), "."}),
      h2("4. Speed Perception"),
      p({"Optimistic updates everywhere. If an action takes > 200ms, show a skeleton "
         "immediately."}),
      p({"\u26a0\ufe0f  ", deadline("demo-dl-design-freeze"), " — no new screens after today."}),
  };
}

// The key dates are a paragraph with arrows between them because list items are plain strings and
// cannot hold mentions. They run in time order, at -1, 14 and 30 days, and must be reordered by
// hand if the rows change. The quarter in the heading and the sprint numbers are fixed text that
// does not move with now.
Document roadmap_page() {
  return {
      h1("Product Roadmap — Q3 2026"),
      p({"Living document. Updated each sprint by Wren Holloway."}),
      h2("Now — Sprint 7"),
      bullets({"OAuth login (done)", "Route renderer performance", "Push notifications"}),
      h2("Next — Sprint 8"),
      bullets({"Offline mode (3-route SQLite cache)", "Turn-by-turn voice guidance",
               "Social sharing of routes"}),
      h2("Later — Post-Launch"),
      bullets({"Elevation profile graph", "Strava / Garmin sync",
               "Community-submitted route corrections"}),
      h2("Key Dates"),
      p({deadline("demo-dl-beta-release"), " → ", deadline("demo-dl-app-launch"), " → ",
         deadline("demo-dl-investor-demo")}),
  };
}

// The meeting's row is dated seven days back, the same day the sign-in task starts, and that task
// is done at -2. "Day 3" and the other timings in the text are plain words, so shifting those rows
// leaves them as they are; only the beta release mention follows its row.
Document kickoff_meeting() {
  return {
      h2("Attendees"),
      p({"Wren Holloway (PM), Otto Brandt (Backend Lead), Ines Varga (UX)"}),
      h2("Sprint Goals"),
      ordered({"Ship OAuth login by day 3", "Improve map rendering to hit 60fps target",
               "Begin push notification setup"}),
      h2("Key Decisions"),
      p({bold("Offline mode deferred to Sprint 8"),
         " — Otto flagged that SQLite integration needs a design spike first."}),
      p({"The ", deadline("demo-dl-beta-release"), " date is fixed — we cannot slip it."}),
      h2("Action Items"),
      bullets({"Otto: OAuth PR ready for review by day 3",
               "Ines: Share final onboarding screens — Design Freeze approaching",
               "Wren: Set up TestFlight group for beta testers"}),
  };
}

// This meeting and the design freeze both have day 0, which the heading "today" relies on, so the
// two rows should move together. The reminder mentioned here also names this meeting as its
// context and falls due on day 3; its text here is shorter than the stored message.
Document design_review_meeting() {
  return {
      h2("Agenda"),
      ordered({"Walk through final screen designs", "Confirm component library handoff",
               "Discuss animation specs"}),
      h2("Design Freeze — today"),
      p({"This meeting marks the ", deadline("demo-dl-design-freeze"),
         " cutoff. No new screens after this session."}),
      p({"Assets uploaded to Figma. Book QA environment: ",
         reminder("demo-rem-qa-env", "Book QA environment for beta testing")}),
      h2("Screen Status"),
      bullets({"Onboarding flow ✓", "Map + route overlay ✓", "Search & suggestions ✓",
               "Profile & settings ✓", "Offline indicator — minor revision needed"}),
  };
}

// The meeting lies seven days ahead, before the submission at 14 and the demo at 30, so its notes
// speak of work still to come. The open questions are two paragraphs with their numbers typed in,
// not an ordered list, so adding or moving one means renumbering by hand.
Document sprint8_meeting() {
  return {
      h2("Preparation Notes"),
      p({"Sprint 8 must deliver offline mode and voice guidance to meet ",
         deadline("demo-dl-investor-demo"), " requirements."}),
      h2("Proposed Scope"),
      bullets({"Offline mode (3-route SQLite cache)", "Turn-by-turn voice (TTS, no streaming)",
               "App Store screenshots & metadata", "Performance profiling report"}),
      h2("Open Questions"),
      p({"1. Should voice guidance be optional (saves ~8 MB APK size)?"}),
      p({"2. Which devices for App Store screenshots? Check with Ines."}),
  };
}

// A topic's description is stored as JSON text, but it is built from the same blocks as a page, so
// mentions work here too. The actor mention takes no id: it always shows the backend lead, whose
// row must stay in the actors table with the same id and names.
Document notification_topic() {
  return {
      p({"Otto flagged that the existing push dispatch service might be reused instead of "
         "building a parallel one for mobile. The spike is tracked in this topic."}),
      p({"See: ", otto(), " investigating."}),
  };
}

// The demo deadline appears twice for this topic, as a mention here and as a link in the topic's
// row. The mention takes its name from the deadline's row, whereas the link has its own copy of
// the title, so a rename needs an edit only in the link.
Document offline_storage_topic() {
  return {
      p({"Engineering debate behind the architecture decision log entry — captured here for "
         "context."}),
      p({"Required for ", deadline("demo-dl-investor-demo"), "."}),
  };
}

}  // namespace

// Rows refer to one another by plain id strings that the compiler cannot check, so changing an id
// means changing each mention, link, context, parent and topic reference to it. Row values are
// positional and must follow the struct's fields: in a task, the first day is the start and the
// second the finish. Days count from now, negative ones in the past. Tasks ending in empty braces
// have no document and get no nodes. The API page is listed after its parent, and its position
// starts again at 0 because positions count among siblings.
Project rider_app() {
  return Project{
      .id = kProjectId,
      .name = "Korvanel Rider App",
      .summary = "Cross-platform navigation app for cyclists and pedestrians.",
      .main_deadline_id = "demo-dl-app-launch",
      .actors =
          {
              {"demo-actor-wren-holloway",
               "Wren",
               "Holloway",
               {{"Role", "Product Manager"}, {"Email", "wren.holloway@korvanel.example"}}},
              {"demo-actor-otto-brandt",
               "Otto",
               "Brandt",
               {{"Role", "Backend Lead"},
                {"Email", "otto.brandt@korvanel.example"},
                {"GitHub", "ottobrandt"}}},
              {"demo-actor-ines-varga",
               "Ines",
               "Varga",
               {{"Role", "UX Designer"},
                {"Email", "ines.varga@korvanel.example"},
                {"Figma", "ines-varga"}}},
          },
      .deadlines =
          {
              {"demo-dl-design-freeze", "Design Freeze", 0,
               "All UI screens finalized and handed off to engineering"},
              {"demo-dl-beta-release", "Beta Release", -1,
               "Distribute to 50 external testers via TestFlight & Play Console"},
              {"demo-dl-app-launch", "App Store Submission", 14,
               "Submit to App Store and Google Play for review"},
              {"demo-dl-investor-demo", "Investor Demo", 30,
               "Live demo for Series A investors — must include route search and offline mode"},
          },
      .tasks =
          {
              {"demo-task-oauth", "Implement OAuth login (Google + Apple)", -7, -2, oauth_task()},
              {"demo-task-map", "Route rendering performance — 60fps on mid-range devices", -5,
               std::nullopt, map_task()},
              {"demo-task-notif", "Push notification setup (FCM + APNs)", -4, std::nullopt,
               notification_task()},
              {"demo-task-offline", "Offline mode — cache last 3 routes", -3, std::nullopt,
               offline_task()},
              {"demo-task-docs",
               "API documentation — OpenAPI 3.1 spec",
               std::nullopt,
               std::nullopt,
               {}},
              {"demo-task-perf", "Performance profiling report", std::nullopt, std::nullopt, {}},
              {"demo-task-store",
               "App Store screenshots and metadata",
               std::nullopt,
               std::nullopt,
               {}},
          },
      .wiki_pages =
          {
              {"demo-wiki-architecture", "Architecture Overview", std::nullopt, 0,
               architecture_page()},
              {"demo-wiki-api", "API Reference", "demo-wiki-architecture", 0, api_page()},
              {"demo-wiki-ux-principles", "UX Principles", std::nullopt, 1, ux_principles_page()},
              {"demo-wiki-roadmap", "Roadmap", std::nullopt, 2, roadmap_page()},
          },
      .meetings =
          {
              {"demo-meet-kickoff", "Sprint 7 Kickoff", -7, kickoff_meeting()},
              {"demo-meet-design-review", "Design Handoff Review", 0, design_review_meeting()},
              {"demo-meet-sprint8-plan", "Sprint 8 Planning", 7, sprint8_meeting()},
          },
      .reminders =
          {
              {"demo-rem-oauth-review", "Review OAuth PR and leave approval comment",
               ContextType::kMeeting, "demo-meet-kickoff", -1},
              {"demo-rem-stakeholder", "Send weekly update to stakeholders (include beta status)",
               ContextType::kWiki, "demo-wiki-api", 1},
              {"demo-rem-qa-env", "Book QA environment for beta testing window",
               ContextType::kMeeting, "demo-meet-design-review", 3},
          },
      .topics =
          {
              {"demo-topic-notif-infra",
               "Reuse korvanel.webapi notification infra?",
               notification_topic(),
               {{TopicLinkType::kTask, "demo-task-notif", "Push notification setup (FCM + APNs)"},
                {TopicLinkType::kActor, "demo-actor-otto-brandt", "Otto Brandt"},
                {TopicLinkType::kWiki, "demo-wiki-architecture", "Architecture Overview"}}},
              {"demo-topic-offline-storage",
               "Offline storage: SQLite vs Realm",
               offline_storage_topic(),
               {{TopicLinkType::kWiki, "demo-wiki-architecture", "Architecture Overview"},
                {TopicLinkType::kTask, "demo-task-offline", "Offline mode — cache last 3 routes"},
                {TopicLinkType::kDeadline, "demo-dl-investor-demo", "Investor Demo"}}},
          },
      .threads =
          {
              {"demo-thread-notif-infra",
               "demo-topic-notif-infra",
               "Backend reuse discussion",
               {{"Otto Brandt",
                 "Before we build a new notification pipeline for mobile, has anyone checked if "
                 "korvanel.webapi's dispatch service can just take a new channel for FCM/APNs?"},
                {"Wren Holloway",
                 "Good question — I think infrastructure.aspdotnet already has the auth/tracing "
                 "wiring we'd need. Worth a spike before Sprint 8 planning."},
                {"Otto Brandt",
                 "Agreed. I'll timebox half a day to check the dispatch service interface and "
                 "report back here."}}},
              {"demo-thread-offline-storage",
               "demo-topic-offline-storage",
               "Storage spike findings",
               {{"Otto Brandt",
                 "Ran the spike — SQLite wins on bundle size and we already use it for tile "
                 "caching, so it's one less dependency."},
                {"Ines Varga",
                 "Realm's offline-first sync would've been nice for later but we don't need live "
                 "sync yet. SQLite is fine for the 3-route cache."},
                {"Otto Brandt",
                 "Decision logged in the Architecture Overview doc. Closing this out."}}},
          },
  };
}

}  // namespace tessel::seeder::plan
