#include "track/TrackMapGpsModule.h"

#include "TrackRuns.h"
#include "support/TestContext.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

// The map of a simulated hour (a 30 s loss of GPS in it, which the fit
// bridges), made before the dead reckoning was made cheaper, at rows spread
// over the hour: the TK40 build's 3 s fit window and the 1.5 s window of
// the others, at five and ten fixes a second. The map is sensitive: a sine
// one unit in the last place apart on a few rows moves it by up to a metre
// within the hour, so agreement within a millimetre at these rows means the
// reckoning is what it was.
TEST(TrackMapGps, KeepsTheMapOfASimulatedHour)
{
    struct Position {
        int32_t row;
        float x, y;
    };
    const struct {
        int gpsHz;
        Family family;
        std::vector<Position> positions;
    } cases[] = {
        {5, Family::TK40, {{0, -105.690941, -174.533554}, {24000, -216.566528, -170.624771}, {48000, 86.8488312, 86.3541641}, {72000, -47.1015129, -162.836899}, {96000, -73.6302109, 173.225555}, {120000, 150.952454, -123.199203}, {144000, -186.626495, 38.3081551}, {168000, 218.782318, 16.9617596}, {192000, -212.820206, -123.507553}, {216000, 147.676208, 80.8835144}, {240000, -176.66275, -187.160126}, {264000, 22.3224812, 138.170593}, {288000, 50.5013046, -145.704834}, {312000, -129.861023, 124.544151}, {336000, 172.289169, -96.5807495}, {359999, 52.785099, -144.625168}}},
        {5, Family::TK7, {{0, -105.690941, -174.533554}, {24000, -216.506393, -170.13501}, {48000, 86.5018616, 86.7343597}, {72000, -47.332634, -163.365952}, {96000, -73.4229355, 173.201462}, {120000, 151.002045, -123.303429}, {144000, -185.907028, 38.4717064}, {168000, 219.218079, 17.0255413}, {192000, -212.842667, -123.847717}, {216000, 147.448273, 80.6911621}, {240000, -176.557388, -187.125015}, {264000, 22.0693035, 138.360748}, {288000, 50.3039665, -145.669266}, {312000, -130.002213, 124.62088}, {336000, 172.20105, -96.4229431}, {359999, 52.785099, -144.625168}}},
        {10, Family::TK40, {{0, -105.692085, -174.529129}, {24000, -216.461472, -170.490906}, {48000, 86.3278351, 86.6311417}, {72000, -47.5289993, -162.438385}, {96000, -73.7809525, 173.138382}, {120000, 151.035141, -123.267555}, {144000, -186.281143, 38.3193626}, {168000, 218.818253, 16.9228382}, {192000, -212.733627, -123.488487}, {216000, 147.489288, 80.915451}, {240000, -176.590897, -187.122452}, {264000, 22.2396641, 138.099564}, {288000, 50.5705795, -145.687973}, {312000, -129.61853, 124.541519}, {336000, 171.721634, -96.4432983}, {359999, 52.610508, -144.918304}}},
        {10, Family::TK7, {{0, -105.692085, -174.529129}, {24000, -216.53334, -170.237503}, {48000, 86.5916214, 86.4774857}, {72000, -47.2623596, -163.34491}, {96000, -73.5151215, 172.985092}, {120000, 151.350784, -123.444565}, {144000, -186.80484, 38.5029831}, {168000, 219.214935, 16.9769478}, {192000, -212.551178, -123.951881}, {216000, 147.451172, 80.7723923}, {240000, -176.511749, -187.071915}, {264000, 22.2349777, 138.495956}, {288000, 50.3453903, -145.684708}, {312000, -130.317307, 124.625557}, {336000, 171.918365, -96.3698959}, {359999, 52.610508, -144.918304}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.gpsHz << " fixes a second, family " << int(c.family));
        synth::ScenarioOptions o;
        o.seed = 7;
        o.minutes = 60;
        o.gpsHz = c.gpsHz;
        o.gpsDropoutSeconds = 30;
        const synth::Scenario sc = synth::simulate(o);
        TestContext t(c.family);
        AppContext &ctx = t.ctx();
        activateTrackChannels(ctx);
        const int32_t r = addScenarioRun(ctx, sc);
        track::TrackMapGps(ctx, r);
        const int32_t start = ctx.store.run(r).RunStart;
        for (const Position &p : c.positions) {
            EXPECT_NEAR(col(ctx, ch::PositionX)[start + p.row], p.x, 1e-3) << "row " << p.row;
            EXPECT_NEAR(col(ctx, ch::PositionY)[start + p.row], p.y, 1e-3) << "row " << p.row;
        }
    }
}
