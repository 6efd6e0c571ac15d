// Placeholder so an empty folder still forms a target.
namespace velmora {}
