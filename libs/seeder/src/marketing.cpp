// The marketing demonstration project: the campaign for the launch of the Korvanel Rider App,
// two weeks before launch day.
#include "project_plan.hpp"

namespace tessel::seeder::plan {
namespace {

using domain::ContextType;
using domain::TopicLinkType;

// The paragraph is a single string: adjacent literals are joined by the compiler, so the blank at
// the end of the first one is all that keeps two words apart. A comma between them would make two
// pieces instead.
Document press_release_task() {
  return {
      p({"Draft release announcing the public launch. Angle: car-free navigation built for "
         "cyclists and pedestrians, not an afterthought of a driving app."}),
      h3("Must include"),
  };
}

// deadline() gets only an id, which has to match an entry in the deadlines of marketing(); this
// one lies 5 days ahead. The blank after "before" and the full stop belong to the strings around
// the mention, so they have to stay when the sentence is reworded.
Document store_copy_task() {
  return {
      p({"Finalize title, subtitle, keywords, and screenshots captions before ",
         deadline("demo-dl-aso-copy"), "."}),
      h3("Keyword candidates"),
      bullets({"bike navigation", "walking directions offline", "cyclist route planner",
               "pedestrian gps"}),
  };
}

// The figure of 5 creators is plain text, and channel_strategy_page() and
// campaign_kickoff_meeting() repeat it in their own words. Nothing ties the three together, so a
// new number has to be entered in each.
Document influencer_task() {
  return {
      p({"5 cycling/hiking creators confirmed. Send briefing doc, promo codes, and embargo "
         "terms."}),
      p({"Sign-off needed by ", deadline("demo-dl-influencer-signoff"), "."}),
  };
}

// The author of the quoted note is named in plain text, with no tie to the actor record in
// marketing(). Renaming that actor leaves this line as it is.
Document referral_task() {
  return {
      p({"Give a free month of premium routing to both sides of a referral. Needs a tracked link "
         "per the growth team's attribution setup."}),
      quote("Note from Hugo: confirm attribution links work offline-first — most installs happen "
            "post-ride, not in-app."),
  };
}

// The goal of 25,000 installs and 5,000 weekly riders in 30 days returns in
// campaign_kickoff_meeting() as "25k installs / 5k WAU". The key dates are written in rising order
// by hand, 5, 7, 10 and 14 days ahead, with the arrows as plain text between the mentions.
// Changing a day in marketing() does not reorder them.
Document marketing_plan_page() {
  return {
      h1("Marketing Plan — Launch"),
      p({"Goal: 25,000 installs and 5,000 weekly active riders within 30 days of launch."}),
      h2("Positioning"),
      p({"Korvanel is built for people who don't drive — cyclists and pedestrians get a "
         "first-class navigation experience, not a bolted-on \"avoid highways\" mode."}),
      h2("Target Audience"),
      bullets({"Urban commuter cyclists", "Hikers and trail walkers",
               "Car-free / car-light households"}),
      h2("Phases"),
      ordered({"Pre-launch: influencer seeding, press embargo, ASO",
               "Launch day: coordinated push across all channels",
               "Post-launch: referral loop, retention content"}),
      h2("Key Dates"),
      p({deadline("demo-dl-aso-copy"), " → ", deadline("demo-dl-influencer-signoff"), " → ",
         deadline("demo-dl-press-embargo"), " → ", deadline("demo-dl-launch-day")}),
  };
}

// The posting start is tied to the embargo deadline, 10 days ahead and so four days before the
// launch at 14. The reference to the referral program task is only words, not a link, and does not
// follow a change of that task's title.
Document channel_strategy_page() {
  return {
      h1("Channel Strategy"),
      h2("Owned"),
      p({"Instagram + TikTok (Dana) — ride footage, route reveals, behind-the-scenes. Posting "
         "5x/week from ",
         deadline("demo-dl-press-embargo"), "."}),
      h2("Earned"),
      p({"Press release to cycling/outdoor press + 5 confirmed creator partnerships."}),
      h2("Paid"),
      p({"Performance campaigns (Hugo) on Meta + Reddit cycling/hiking communities. Budget gated "
         "on CPI from the beta soft-launch."}),
      h2("Referral"),
      p({"In-app loop — see the referral program task. Expected to be the highest-LTV channel "
         "post-launch."}),
  };
}

// No deadline is mentioned here, so this page does not depend on the day numbers in marketing().
// The colour values are ordinary words inside list items.
Document brand_guidelines_page() {
  return {
      h1("Brand Guidelines"),
      p({italic("Source of truth for all launch creative — keep every asset consistent with "
                "this.")}),
      h2("Voice"),
      p({"Confident, outdoorsy, never corporate. We talk like a rider, not a SaaS product."}),
      h2("Colors"),
      bullets({"Primary: route-green #2F9E44", "Accent: trail-orange #F08C00",
               "Neutral: asphalt #1A1A1A"}),
      h2("Logo Usage"),
      p({"Never stretch, recolor, or place on busy photo backgrounds without the contrast "
         "scrim."}),
      h2("Do Not"),
      p({"Don't position against car-based nav apps by name. Compete on experience, not "
         "comparison."}),
  };
}

// The closing quote refers to the steps by number, so the order of the list carries meaning: step
// 1 is the check that the listings are live. Inserting or moving an entry changes what those
// numbers point at, and the quote has to be changed with it.
Document launch_checklist_page() {
  return {
      h1("Launch Day Checklist"),
      p({"Run through in order on ", deadline("demo-dl-launch-day"), "."}),
      ordered({"Confirm App Store / Play Store listings are live in all regions",
               "Publish press release at embargo lift time",
               "Push first social posts across Instagram, TikTok, X",
               "Notify influencer partners embargo has lifted", "Enable paid campaigns",
               "Monitor analytics dashboard for install spikes / crash reports"}),
      quote("If anything blocks step 1, halt steps 2–5 and notify Maren immediately."),
  };
}

// The meeting lies 14 days back and the launch 14 days ahead, so the date it locks is 28 days
// after it. The bold piece ends without a blank; the text that follows begins with one to keep the
// words apart.
Document campaign_kickoff_meeting() {
  return {
      h2("Attendees"),
      p({"Maren Dunmore (Lead), Dana Quillon (Content), Hugo Lindqvist (Growth)"}),
      h2("Campaign Goals"),
      ordered({"25k installs / 5k WAU in first 30 days", "5 influencer partnerships locked",
               "Press coverage in 3+ cycling/outdoor outlets"}),
      h2("Key Decisions"),
      p({bold("Lead with \"built for riders, not drivers\""),
         " positioning — tested better than feature-first messaging in early copy tests."}),
      p({"Launch date locked to ", deadline("demo-dl-launch-day"),
         " to align with engineering's App Store submission."}),
      h2("Action Items"),
      bullets({"Dana: draft press release and content calendar",
               "Hugo: scope paid campaign budget and audiences",
               "Maren: finalize influencer shortlist"}),
  };
}

// Held on day 0, five days before the ASO copy deadline it speaks of. reminder() takes the text as
// well as the id, and both are repeated in the reminders of marketing(), where the same reminder
// is attached to this meeting. The two copies of the text have to be kept equal.
Document creative_review_meeting() {
  return {
      h2("Agenda"),
      ordered({"Review store screenshots and ASO copy", "Review press release draft",
               "Confirm brand guideline compliance"}),
      h2("Notes"),
      p({"ASO copy needs one more pass before ", deadline("demo-dl-aso-copy"),
         " — keywords too generic, lean into \"offline\" and \"car-free\"."}),
      p({"Reminder: ", reminder("demo-rem-aso-review", "Send revised ASO copy for final review")}),
      h2("Status"),
      bullets({"Press release — second draft ✓", "Store screenshots — final ✓",
               "Video teaser — in progress"}),
  };
}

// The hour stands only in this text, because the meeting's entry in marketing() gives just a day
// number, 14, the same as the launch deadline. The checklist page is named by its title in a plain
// string, so renaming the page means changing it here too.
Document launch_day_standup_meeting() {
  return {
      h2("Purpose"),
      p({"15-minute standup at 8am launch day to walk the checklist and assign real-time "
         "monitoring."}),
      h2("Watch List"),
      bullets({"Install rate vs. forecast", "Crash-free rate",
               "App Store review sentiment (first 24h)", "Influencer post engagement"}),
      p({"Full sequence: see ", "Launch Day Checklist"}),
  };
}

// The topic built from this document links to the sign-off deadline, not to the embargo. This
// mention is the topic's only reference by id to the embargo, so it would be lost if the paragraph
// were dropped.
Document influencer_terms_topic() {
  return {
      p({"Tracking the back-and-forth on what influencers can post before the press embargo "
         "lifts."}),
      p({"Embargo lifts ", deadline("demo-dl-press-embargo"), "."}),
  };
}

}  // namespace

// Gathers the project as plain data, with the documents built by the functions above. Records
// refer to one another by id strings that the compiler cannot check: the main deadline, the
// mentions, the meeting of a reminder, the topic of a thread and the page above Channel Strategy.
// An id has to be changed in every place at once. As a second run finds records by their fixed
// ids, a changed id also leaves the record of an earlier run behind and adds another.
Project marketing() {
  // The named members have to stay in the order Project declares them, while the inner records go
  // by position, so two swapped strings still compile. Deadline and meeting days count from the
  // seeding time: -14 is two weeks ago, 14 two weeks ahead. The last three tasks have neither a
  // day nor a document. Wiki pages without a parent are numbered 0, 1, 2, and the one beneath
  // Marketing Plan starts again at 0. Topic links copy the titles of their targets, and messages
  // give their authors as full names, so a renamed record needs those copies changed too.
  return Project{
      .id = "demo-proj-korvanel-marketing",
      .name = "Korvanel Marketing",
      .summary = "Go-to-market campaign for the Korvanel Rider App launch.",
      .main_deadline_id = "demo-dl-launch-day",
      .actors =
          {
              {"demo-actor-maren-dunmore",
               "Maren",
               "Dunmore",
               {{"Role", "Marketing Lead"}, {"Email", "maren.dunmore@korvanel.example"}}},
              {"demo-actor-dana-quillon",
               "Dana",
               "Quillon",
               {{"Role", "Content & Social"},
                {"Email", "dana.quillon@korvanel.example"},
                {"Instagram", "@korvanel.rides"}}},
              {"demo-actor-hugo-lindqvist",
               "Hugo",
               "Lindqvist",
               {{"Role", "Growth & Performance Marketing"},
                {"Email", "hugo.lindqvist@korvanel.example"}}},
          },
      .deadlines =
          {
              {"demo-dl-aso-copy", "ASO Copy Finalized", 5,
               "App Store / Play Store listing copy and keywords locked"},
              {"demo-dl-influencer-signoff", "Influencer Sign-off", 7,
               "All launch-week influencer partnerships confirmed and briefed"},
              {"demo-dl-press-embargo", "Press Embargo Lift", 10,
               "Embargo lifts — press release and media kit go live"},
              {"demo-dl-launch-day", "Launch Day", 14,
               "Coordinated launch across App Store, Play Store, social, and press — aligned with "
               "engineering's submission date"},
          },
      .tasks =
          {
              {"demo-task-press-release", "Write press release", -8, std::nullopt,
               press_release_task()},
              {"demo-task-aso-copy", "App Store / Play Store listing copy", -9, std::nullopt,
               store_copy_task()},
              {"demo-task-influencer-brief", "Brief launch-week influencers", -7, std::nullopt,
               influencer_task()},
              {"demo-task-referral-program", "Set up referral program", -6, std::nullopt,
               referral_task()},
              {"demo-task-social-calendar",
               "Launch week social content calendar",
               std::nullopt,
               std::nullopt,
               {}},
              {"demo-task-creative-assets",
               "Creative assets — banners, store graphics, video teaser",
               std::nullopt,
               std::nullopt,
               {}},
              {"demo-task-launch-analytics",
               "Launch day analytics dashboard",
               std::nullopt,
               std::nullopt,
               {}},
          },
      .wiki_pages =
          {
              {"demo-wiki-marketing-plan", "Marketing Plan", std::nullopt, 0,
               marketing_plan_page()},
              {"demo-wiki-channel-strategy", "Channel Strategy", "demo-wiki-marketing-plan", 0,
               channel_strategy_page()},
              {"demo-wiki-brand-guidelines", "Brand Guidelines", std::nullopt, 1,
               brand_guidelines_page()},
              {"demo-wiki-launch-checklist", "Launch Day Checklist", std::nullopt, 2,
               launch_checklist_page()},
          },
      .meetings =
          {
              {"demo-meet-campaign-kickoff", "Campaign Kickoff", -14, campaign_kickoff_meeting()},
              {"demo-meet-creative-review", "Creative Review", 0, creative_review_meeting()},
              {"demo-meet-launch-day-standup", "Launch Day Standup", 14,
               launch_day_standup_meeting()},
          },
      .reminders =
          {
              {"demo-rem-influencer-followup",
               "Follow up with influencers on embargo terms and promo codes", ContextType::kMeeting,
               "demo-meet-campaign-kickoff", 2},
              {"demo-rem-aso-review", "Send revised ASO copy for final review",
               ContextType::kMeeting, "demo-meet-creative-review", 2},
          },
      .topics =
          {
              {"demo-topic-influencer-terms",
               "Influencer embargo & promo code terms",
               influencer_terms_topic(),
               {{TopicLinkType::kTask, "demo-task-influencer-brief",
                 "Brief launch-week influencers"},
                {TopicLinkType::kDeadline, "demo-dl-influencer-signoff", "Influencer Sign-off"},
                {TopicLinkType::kActor, "demo-actor-dana-quillon", "Dana Quillon"}}},
          },
      .threads =
          {
              {"demo-thread-influencer-terms",
               "demo-topic-influencer-terms",
               "Embargo terms negotiation",
               {{"Maren Dunmore",
                 "Can we confirm — are influencers allowed to post teaser content before the "
                 "embargo lifts, or strictly nothing until Launch Day?"},
                {"Dana Quillon",
                 "Strictly nothing public. They can record ahead of time but publish date is gated "
                 "to the embargo lift."},
                {"Hugo Lindqvist",
                 "I'll add unique promo codes per influencer so we can track conversion separately "
                 "from the paid channels."}}},
          },
  };
}

}  // namespace tessel::seeder::plan
