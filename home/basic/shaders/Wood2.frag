// Wood with noise: rings about the z axis disturbed by the noise, with light grains.
#version 120
uniform sampler3D Noise;
uniform vec3 LightWoodColor;
uniform vec3 DarkWoodColor;
uniform float RingFreq;
uniform vec3 NoiseScale;
uniform float Noisiness;
uniform float GrainThreshold;
uniform float LightGrains;
uniform float GrainScale;
varying float LightIntensity;
varying vec3 MCposition;

void main() {
    vec3 noisevec = vec3(texture3D(Noise, MCposition * NoiseScale) * Noisiness);
    vec3 location = MCposition + noisevec;
    float dist = sqrt(location.x * location.x + location.z * location.z) * RingFreq;
    float r = fract(dist + noisevec[0] + noisevec[1] + noisevec[2]) * 2.0;
    if (r > 1.0) r = 2.0 - r;
    vec3 color = mix(LightWoodColor, DarkWoodColor, r);
    r = fract((MCposition.x + MCposition.z) * GrainScale + 0.5);
    noisevec[2] *= r;
    if (r < GrainThreshold) color += LightWoodColor * LightGrains * noisevec[2];
    else color -= LightWoodColor * LightGrains * noisevec[2];
    gl_FragColor = vec4(clamp(color, 0.0, 1.0) * LightIntensity, 1.0);
}
